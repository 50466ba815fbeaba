/*
 * A mock mixer: loads and started voices go into public vectors that tests inspect. Each buffer it
 * hands out is a RecordedBuffer carrying the file's base name and its length. Voices get ids in
 * start order, and stop and setTransform mark or extend the matching record. finish queues a voice
 * as done, then has the sound system dispatch completions.
 */
#include "tests/support/RecordingMixer.h"

#include <algorithm>
#include <filesystem>

namespace testsupport {

namespace {

class RecordedBuffer : public platform::SoundBuffer {
 public:
  RecordedBuffer(std::string path, bool streamed, double length)
      : file(std::move(path)), stream(streamed), lengthMs(length) {}
  double length() const override { return lengthMs; }
  bool streamed() const override { return stream; }

  std::string file;
  bool stream;
  double lengthMs;
};

}  // namespace

RecordingMixer::RecordingMixer() {
  platform::SoundSystem::setBackend(this);
}

RecordingMixer::~RecordingMixer() {
  platform::SoundSystem::setBackend(nullptr);
}

std::shared_ptr<platform::SoundBuffer> RecordingMixer::load(const std::string& path, bool stream) {
  loads.push_back(path);
  const std::string file = std::filesystem::path(path).filename().string();
  // Files match by base name: a load of "sfx/beep1.ogg" fails when "beep1.ogg" is listed. The path
  // is recorded in loads even then.
  if (std::find(unreadable.begin(), unreadable.end(), file) != unreadable.end()) return nullptr;
  auto it = lengths.find(file);
  return std::make_shared<RecordedBuffer>(file, stream, it == lengths.end() ? 3000 : it->second);
}

int RecordingMixer::start(const std::shared_ptr<platform::SoundBuffer>& buffer, double startMs,
                          int times, const platform::SoundTransform& transform) {
  auto* recorded = dynamic_cast<RecordedBuffer*>(buffer.get());
  // A buffer this mixer did not make gets voice 0 and leaves no record.
  if (!recorded) return 0;
  Voice v;
  // Ids run 1, 2, 3, and so on; stop and setTransform use at(), so id 0 or an unknown id throws
  // std::out_of_range.
  v.id = static_cast<int>(voices.size()) + 1;
  v.file = recorded->file;
  v.streamed = recorded->stream;
  v.startMs = startMs;
  v.times = times;
  v.transforms.push_back(transform);
  voices.push_back(v);
  return v.id;
}

void RecordingMixer::stop(int voice) {
  voices.at(voice - 1).stopped = true;
}

void RecordingMixer::setTransform(int voice, const platform::SoundTransform& transform) {
  voices.at(voice - 1).transforms.push_back(transform);
}

std::vector<int> RecordingMixer::takeFinished() {
  std::vector<int> done;
  // The swap empties the queue, so each finished voice is handed out only once.
  done.swap(finished_);
  return done;
}

void RecordingMixer::finish(int voice) {
  queueFinished(voice);
  platform::SoundSystem::dispatchCompletions();
}

std::vector<RecordingMixer::Voice> RecordingMixer::playsOf(const std::string& file) const {
  std::vector<Voice> out;
  std::copy_if(voices.begin(), voices.end(), std::back_inserter(out),
               [&](const Voice& v) { return v.file == file; });
  return out;
}

}  // namespace testsupport
