#include "platform/Sound.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Lib.h"

namespace platform {

namespace {

struct System {
  SoundBackend* override = nullptr;
  SoundBackend* mixer = nullptr;  // made on first use, kept for the whole process
  int pollHook = 0;
  int generation = 0;
  // Every channel that is playing, by voice: the sound system keeps them alive until they end.
  std::map<int, std::shared_ptr<SoundChannel>> live;
};

System& sys() {
  static System s;
  return s;
}

}  // namespace

namespace SoundSystem {

SoundBackend& backend() {
  System& s = sys();
  if (s.override) return *s.override;
  // The mixer lives as long as the process: sounds held by modules are released during static
  // destruction, which must not find the device gone from under them.
  if (!s.mixer) s.mixer = makeMixer().release();
  return *s.mixer;
}

void attachToEventLoop() {
  System& s = sys();
  if (s.pollHook) Lib::removePollHook(s.pollHook);
  s.pollHook = Lib::addPollHook(&dispatchCompletions);
}

void setBackend(SoundBackend* backend) {
  System& s = sys();
  for (auto& [voice, channel] : s.live) channel->voice_ = 0;
  s.live.clear();
  s.override = backend;
  ++s.generation;
}

int backendGeneration() {
  return sys().generation;
}

void dispatchCompletions() {
  System& s = sys();
  SoundBackend* active = s.override ? s.override : s.mixer;
  if (!active) return;  // nothing was ever played
  active->checkDevice();
  for (int voice : active->takeFinished()) {
    auto it = s.live.find(voice);
    if (it == s.live.end()) continue;  // stopped in the meantime
    std::shared_ptr<SoundChannel> channel = std::move(it->second);
    s.live.erase(it);
    channel->voice_ = 0;
    Event complete(EventType::SOUND_COMPLETE);
    channel->dispatchEvent(complete);
  }
}

}  // namespace SoundSystem

SoundChannel::SoundChannel(SoundBackend* backend, int voice, bool streamed,
                           const SoundTransform& transform)
    : backend_(backend), voice_(voice), streamed_(streamed), transform_(transform) {}

void SoundChannel::stop() {
  if (voice_ == 0) return;
  const int voice = voice_;
  voice_ = 0;
  backend_->stop(voice);
  sys().live.erase(voice);  // may release this channel: nothing touches it after this
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
  transform_ = transform;
  if (voice_ != 0) backend_->setTransform(voice_, transform);
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops,
                                          const SoundTransform* transform) {
  SoundBackend& backend = SoundSystem::backend();
  System& s = sys();
  const bool streamed = buffer_->streamed();
  if (streamed) {
    // One song at a time: the one playing stops first.
    std::shared_ptr<SoundChannel> playing;
    for (auto& [voice, channel] : s.live) {
      if (channel->streamed()) playing = channel;
    }
    if (playing) playing->stop();
  }
  const double start = std::isfinite(startTime) ? std::max(0.0, startTime) : 0.0;
  const SoundTransform t = transform ? *transform : SoundTransform();
  const int voice = backend.start(buffer_, start, std::max(1, loops), t);
  auto channel = std::make_shared<SoundChannel>(&backend, voice, streamed, t);
  if (voice != 0) s.live[voice] = channel;
  return channel;
}

}  // namespace platform
