#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Events.h"

namespace platform {

// How loud a channel plays: volume from 0 (silent) to 1 (full), pan from -1 (left) to 1 (right).
struct SoundTransform {
  explicit SoundTransform(double v = 1, double p = 0) : volume(v), pan(p) {}

  double volume = 1;
  double pan = 0;
};

// Sound data that a mixer has loaded: decoded at once (effects) or opened for streaming (songs).
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // The sound's length in milliseconds; 0 when it is not known.
  virtual double length() const = 0;
  virtual bool streamed() const = 0;
};

// The mixer under Sound and SoundChannel. The real one plays through SDL_mixer; tests put a
// recording one in its place. A voice is one playing of a buffer, named by an id above 0 that
// the backend never gives out twice. Everything here is called on the main thread.
class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Loads the file at path, for streaming or decoded at once; null (with a trace line) when it
  // cannot be read.
  virtual std::shared_ptr<SoundBuffer> load(const std::string& path, bool stream) = 0;
  // Starts buffer startMs milliseconds in (0 or more), played `times` times (1 or more) at
  // transform. Returns the voice, or 0 when the sound cannot be played (it stays silent).
  virtual int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int times,
                    const SoundTransform& transform) = 0;
  // Silences a voice for good; a stopped voice is never reported as finished.
  virtual void stop(int voice) = 0;
  virtual void setTransform(int voice, const SoundTransform& transform) = 0;
  // The voices that have played to their end since the last call, oldest first, each once.
  virtual std::vector<int> takeFinished() = 0;
  // Called before takeFinished on every poll: a backend whose device can go away and come back
  // closes and opens it here. It never waits for the device: a try to open it runs on a thread
  // of its own, and what it found is taken at a later call.
  virtual void checkDevice() {}
  // Waits until the try to open the device that runs, if one does, is over (at most ten
  // minutes, against a hang), and takes what it found as checkDevice would. For tests, which look
  // at the device next; the event loop never waits for the device.
  virtual void awaitDevice() {}
};

class SoundChannel;

namespace SoundSystem {

// The backend every Sound plays through: the SDL_mixer one, opened on first use and kept for
// the whole process, unless a test has put another in its place.
SoundBackend& backend();
// Puts a backend in place of the mixer (tests); null puts the mixer back. The caller keeps it
// alive while it is in place. Channels still playing on the previous backend go quiet for good
// (they never report completion).
void setBackend(SoundBackend* backend);
// Counts the changes of backend, so that caches of loaded sounds know when they are stale.
int backendGeneration();

// Starts a thread that runs fn, or throws std::system_error as std::thread does when none can be
// started (where the user's processes are at their limit, say).
using StartThread = std::function<std::thread(std::function<void()>)>;

// An SDL_mixer backend. It starts to open the audio device at once, on a thread of its own
// (started by startThread; by default a std::thread), and is silent until the device is open
// (loads give silent sounds of length 0, effects do not play, a song waits). When there is no
// device it stays silent and writes one trace line. When its device goes away it falls silent
// the same way. Either way it opens a device again as soon as one is added, or on a try every
// few seconds, loads again every sound still held and plays on the song that was playing or has
// been started since; effects that were playing are over (they complete). Without a thread to
// open the device on, it is silent, says so once, and tries again every few seconds. Only one
// can be open at a time; the device is closed when it is destroyed, after any try to open it
// that runs has ended. Everything of it is called on the main thread, after SDL's start where
// the main thread starts SDL.
std::unique_ptr<SoundBackend> makeMixer(StartThread startThread = {});
// Before SDL is stopped: waits at most mostMs for a mixer's try to open the device, so that no
// thread is inside SDL's audio while SDL stops. False when the try still runs (a sound server
// that does not answer): SDL must then be left running. Main thread only.
bool settleBeforeQuit(int mostMs);

// Lets the backend look after its device, then dispatches "soundComplete" on every channel
// whose sound has played to its end since the last call, on the main thread. The event loop
// calls it at every poll once attached.
void dispatchCompletions();
// Makes the event loop call dispatchCompletions at every poll (again after a restart of the
// loop; a second call replaces the first).
void attachToEventLoop();

}  // namespace SoundSystem

// One playing of a Sound. A channel that is playing is kept alive by the sound system until it
// ends or is stopped, whether or not anyone else still holds it.
class SoundChannel : public EventDispatcher {
 public:
  SoundChannel(SoundBackend* backend, int voice, bool streamed, const SoundTransform& transform);

  // Stops the sound; a stopped channel never dispatches "soundComplete".
  void stop();
  SoundTransform soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& transform);
  // True until the sound has played to its end or was stopped (false at once for a sound that
  // could not be played).
  bool playing() const { return voice_ != 0; }
  bool streamed() const { return streamed_; }

 private:
  friend void SoundSystem::dispatchCompletions();
  friend void SoundSystem::setBackend(SoundBackend* backend);

  SoundBackend* backend_;
  int voice_;
  bool streamed_;
  SoundTransform transform_;
};

// A loaded sound effect or song.
class Sound {
 public:
  explicit Sound(std::shared_ptr<SoundBuffer> buffer) : buffer_(std::move(buffer)) {}

  // Plays the sound from startTime milliseconds in (a negative time counts as 0); loops is how
  // often it plays, where 0 and 1 both mean once. The mixer streams one song at a time, so
  // playing a streamed sound stops the streamed channel that is playing. A sound that cannot be
  // played still gives a channel: it is silent and never completes.
  std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0,
                                     const SoundTransform* transform = nullptr);
  // The length in milliseconds (0 when the mixer is silent).
  double length() const { return buffer_->length(); }

  const std::shared_ptr<SoundBuffer>& buffer() const { return buffer_; }

 private:
  std::shared_ptr<SoundBuffer> buffer_;
};

}  // namespace platform
