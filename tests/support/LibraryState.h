#pragma once

// The library's static modules as the process starts with them. Every unit test starts from
// this state and leaves it so (tests/support/UnitTestMain.cpp resets before and after each
// test); Headless resets the modules of the frame loop before it starts the library, for the
// bench and fuzz targets too.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Sound.h"

namespace testsupport {

// Puts every static module of the toy, the library and the display layer back to its start
// values: the drawing module's screen, images, tiles and animations, text, keyboard, mouse,
// sound, scenes, debug log and generator; the game's objects and stand-ins; the asset store's
// catalogue and caches, the font registry, the trace sink, the injected monitor and clock, the
// close hook, the fallback window size and the web-address opener; a frame loop left running is
// shut down. Caches are dropped, so what a test loaded is given back.
void resetLibrary();

// Parts of it: the drawing module; the modules that start-up and the frame loop use (the
// drawing module, keyboard, mouse and scenes); the text module with the debug log and the bitmap
// fonts; the sound module (no registry, channel, fade or mute; the mixer in place stays).
void resetDrawingModule();
void resetFrameModules();
void resetTextModule();
void resetSoundModule();

// The environment variables that choose SDL's drivers and the sound devices, as the unit tests
// start with them: SDL's dummy video and audio drivers where the process was not given others.
// Made once, in the unit tests' main, which puts them back before and after each test, so that
// what a test set (Headless sets the dummy drivers) never reaches the next.
class DriverEnvironment {
 public:
  // Sets the dummy drivers where none is set, and notes the variables.
  DriverEnvironment();
  // Puts every variable back as it was noted.
  void restore() const;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> start_;
};

// The mixer as a process starts with it: none until the first sound needs one, then opened and
// kept, here until the object goes (the library keeps its own for the whole process, which
// would hold the audio device for every later test). Put in place of the mixer for its life.
class LazyMixer : public platform::SoundBackend {
 public:
  LazyMixer();
  ~LazyMixer() override;
  LazyMixer(const LazyMixer&) = delete;
  LazyMixer& operator=(const LazyMixer&) = delete;

  std::shared_ptr<platform::SoundBuffer> load(const std::string& path, bool stream) override;
  int start(const std::shared_ptr<platform::SoundBuffer>& buffer, double startMs, int times,
            const platform::SoundTransform& transform) override;
  void stop(int voice) override;
  void setTransform(int voice, const platform::SoundTransform& transform) override;
  std::vector<int> takeFinished() override;
  void checkDevice() override;

 private:
  platform::SoundBackend& mixer();

  std::unique_ptr<platform::SoundBackend> mixer_;
};

}  // namespace testsupport
