#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sound.h"

namespace testsupport {

// A stand-in for the mixer that records what is asked of it and plays nothing. It puts itself
// in place of the mixer for its lifetime. A sound's length comes from `lengths` by file name
// (3000 ms when not given); files named in `unreadable` fail to load. finish(voice) makes a
// voice report that it has played to its end, as the mixer's audio thread would.
class RecordingMixer : public platform::SoundBackend {
 public:
  struct Voice {
    int id = 0;
    std::string file;  // the base name of the file, e.g. "beep1.ogg"
    bool streamed = false;
    double startMs = 0;
    int times = 0;
    std::vector<platform::SoundTransform> transforms;  // the one it started with, then each set
    bool stopped = false;
    double volume() const { return transforms.back().volume; }
  };

  RecordingMixer();
  ~RecordingMixer() override;
  RecordingMixer(const RecordingMixer&) = delete;
  RecordingMixer& operator=(const RecordingMixer&) = delete;

  std::shared_ptr<platform::SoundBuffer> load(const std::string& path, bool stream) override;
  int start(const std::shared_ptr<platform::SoundBuffer>& buffer, double startMs, int times,
            const platform::SoundTransform& transform) override;
  void stop(int voice) override;
  void setTransform(int voice, const platform::SoundTransform& transform) override;
  std::vector<int> takeFinished() override;

  // Reports voice as played to its end and delivers it as the event loop would.
  void finish(int voice);
  // Reports voice as played to its end without delivering it yet.
  void queueFinished(int voice) { finished_.push_back(voice); }

  Voice& voice(int id) { return voices.at(id - 1); }
  Voice& last() { return voices.back(); }
  // The voices started from the file, in order.
  std::vector<Voice> playsOf(const std::string& file) const;

  std::map<std::string, double> lengths;
  std::vector<std::string> unreadable;
  std::vector<std::string> loads;  // the paths loaded, in order
  std::vector<Voice> voices;       // voice id i is voices[i - 1]

 private:
  std::vector<int> finished_;
};

}  // namespace testsupport
