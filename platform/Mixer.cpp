// The sound backend on SDL_mixer. Effects are decoded once into chunks and played on mixer
// channels (more are allocated when all are busy); songs are streamed on the mixer's one music
// stream. SDL_mixer reports the end of a channel or of the music on its audio thread: the
// callbacks only note the voice in a queue, which the main thread empties through takeFinished.
//
// Locking: the voice of each mixer channel and of the music stream is read by the callbacks
// and written by the main thread under one mutex, which is never held while calling into
// SDL_mixer (whose callbacks run with the audio device locked), so the two cannot deadlock. The
// main thread picks the channel for an effect itself: a channel without a voice is idle, since
// its voice is only cleared by its end callback or right before the main thread halts it.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/QuietAlsa.h"
#include "platform/RegularFile.h"
#include "platform/Sound.h"
#include "platform/Trace.h"

namespace platform {

namespace {

constexpr int kFrequency = 44100;
constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 512;

class MixerBuffer : public SoundBuffer {
 public:
  MixerBuffer(Mix_Chunk* chunk, Mix_Music* music, double lengthMs)
      : chunk(chunk), music(music), lengthMs(lengthMs) {}
  MixerBuffer(const MixerBuffer&) = delete;
  MixerBuffer& operator=(const MixerBuffer&) = delete;
  ~MixerBuffer() override {
    if (chunk) Mix_FreeChunk(chunk);
    if (music) Mix_FreeMusic(music);
  }

  double length() const override { return lengthMs; }
  bool streamed() const override { return music != nullptr; }

  Mix_Chunk* const chunk;
  Mix_Music* const music;
  const double lengthMs;
};

// What a silent mixer hands out: nothing to play, length 0.
class SilentBuffer : public SoundBuffer {
 public:
  explicit SilentBuffer(bool stream) : stream_(stream) {}
  double length() const override { return 0; }
  bool streamed() const override { return stream_; }

 private:
  bool stream_;
};

class Mixer;
Mixer* openMixer = nullptr;  // the one open mixer, for SDL_mixer's callbacks

class Mixer : public SoundBackend {
 public:
  Mixer() {
    if (openMixer) {
      trace("Sound is off: the audio device is already open");
      return;
    }
    silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      trace(std::string("Sound is off: no audio device (") + SDL_GetError() + ")");
      return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
      trace(std::string("Sound is off: no audio device (") + Mix_GetError() + ")");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    frameBytes_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    frequency_ = frequency;
    open_ = true;
    openMixer = this;
    wakeEvent_ = SDL_RegisterEvents(1);
    channelVoice_.assign(Mix_AllocateChannels(kFirstChannels), 0);
    Mix_ChannelFinished(&Mixer::channelDone);
    Mix_HookMusicFinished(&Mixer::musicDone);
  }

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  ~Mixer() override {
    if (!open_) return;
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    voices_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openMixer = nullptr;
  }

  std::shared_ptr<SoundBuffer> load(const std::string& path, bool stream) override {
    if (!open_) return std::make_shared<SilentBuffer>(stream);
    // SDL_mixer would wait for ever on a FIFO and read a device without end: only a regular
    // file of a sane size is handed to it, any other fails as a file it cannot load.
    if (std::string why; !RegularFile::check(path, why)) {
      trace("Cannot load the " + std::string(stream ? "song" : "sound") + " \"" + path +
            "\": " + why);
      return nullptr;
    }
    if (stream) {
      Mix_Music* music = Mix_LoadMUS(path.c_str());
      if (!music) {
        trace("Cannot load the song \"" + path + "\": " + Mix_GetError());
        return nullptr;
      }
      const double seconds = Mix_MusicDuration(music);
      return std::make_shared<MixerBuffer>(nullptr, music, seconds > 0 ? seconds * 1000 : 0);
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
      trace("Cannot load the sound \"" + path + "\": " + Mix_GetError());
      return nullptr;
    }
    const double frames = static_cast<double>(chunk->alen / frameBytes_);
    return std::make_shared<MixerBuffer>(chunk, nullptr, frames * 1000 / frequency_);
  }

  int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int times,
            const SoundTransform& transform) override {
    auto mixed = std::dynamic_pointer_cast<MixerBuffer>(buffer);
    if (!open_ || !mixed) return 0;
    const int voice = nextVoice_++;
    Voice v{mixed, nullptr, -1};
    if (mixed->music) {
      {
        // The music that plays now is over: its end must not be reported.
        std::lock_guard lock(stateMutex_);
        musicVoice_ = 0;
      }
      Mix_HaltMusic();
      Mix_VolumeMusic(volumeOf(transform));
      if (startMs >= mixed->lengthMs && mixed->lengthMs > 0) {
        finish(voice);  // nothing left to play: it has played to its end at once
        return voice;
      }
      {
        std::lock_guard lock(stateMutex_);
        musicVoice_ = voice;
      }
      if (Mix_FadeInMusicPos(mixed->music, times, 0, startMs / 1000) != 0) {
        std::lock_guard lock(stateMutex_);
        musicVoice_ = 0;
        return 0;
      }
      voices_.emplace(voice, std::move(v));
      return voice;
    }

    // An effect starts part-way in by playing a chunk that points into the decoded one.
    const Mix_Chunk* whole = mixed->chunk;
    const Uint32 frames = whole->alen / static_cast<Uint32>(frameBytes_);
    const double from = std::floor(startMs * frequency_ / 1000);
    if (from >= frames) {
      finish(voice);
      return voice;
    }
    const Uint32 skip = static_cast<Uint32>(from) * static_cast<Uint32>(frameBytes_);
    v.part = std::make_unique<Mix_Chunk>();
    v.part->allocated = 0;
    v.part->abuf = whole->abuf + skip;
    v.part->alen = whole->alen - skip;
    v.part->volume = MIX_MAX_VOLUME;

    const int channel = claimChannel(voice);
    if (channel < 0) return 0;
    applyToChannel(channel, transform);
    if (Mix_PlayChannel(channel, v.part.get(), times - 1) < 0) {
      std::lock_guard lock(stateMutex_);
      channelVoice_[channel] = 0;
      return 0;
    }
    v.channel = channel;
    voices_.emplace(voice, std::move(v));
    return voice;
  }

  void stop(int voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    const Voice& v = it->second;
    bool ours = false;
    {
      std::lock_guard lock(stateMutex_);
      int& owner = v.buffer->music ? musicVoice_ : channelVoice_[v.channel];
      ours = owner == voice;
      if (ours) owner = 0;
    }
    if (ours && v.buffer->music) Mix_HaltMusic();
    if (ours && !v.buffer->music) Mix_HaltChannel(v.channel);
    voices_.erase(it);
  }

  void setTransform(int voice, const SoundTransform& transform) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    const Voice& v = it->second;
    bool ours = false;
    {
      std::lock_guard lock(stateMutex_);
      ours = (v.buffer->music ? musicVoice_ : channelVoice_[v.channel]) == voice;
    }
    if (!ours) return;
    if (v.buffer->music) {
      Mix_VolumeMusic(volumeOf(transform));  // the music stream has a volume and no pan
    } else {
      applyToChannel(v.channel, transform);
    }
  }

  std::vector<int> takeFinished() override {
    std::vector<int> done;
    {
      std::lock_guard lock(stateMutex_);
      done.swap(finished_);
    }
    for (int voice : done) voices_.erase(voice);
    return done;
  }

 private:
  struct Voice {
    std::shared_ptr<MixerBuffer> buffer;  // kept until the voice is over
    std::unique_ptr<Mix_Chunk> part;      // the chunk that plays, for an effect
    int channel;                          // the mixer channel, for an effect
  };

  // Gives voice an idle channel, allocating more channels when all are busy; -1 when the most
  // allowed are all busy.
  int claimChannel(int voice) {
    for (int attempt = 0; attempt < 2; attempt++) {
      int count = 0;
      {
        std::lock_guard lock(stateMutex_);
        count = static_cast<int>(channelVoice_.size());
        for (int ch = 0; ch < count; ch++) {
          if (channelVoice_[ch] == 0) {
            channelVoice_[ch] = voice;
            return ch;
          }
        }
      }
      if (count >= kMostChannels) return -1;
      const int allocated = Mix_AllocateChannels(std::min(kMostChannels, count * 2));
      std::lock_guard lock(stateMutex_);
      channelVoice_.resize(allocated, 0);
    }
    return -1;
  }

  static int volumeOf(const SoundTransform& t) {
    const double v = std::isfinite(t.volume) ? std::clamp(t.volume, 0.0, 1.0) : 0.0;
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
  }

  static void applyToChannel(int channel, const SoundTransform& t) {
    Mix_Volume(channel, volumeOf(t));
    const double pan = std::isfinite(t.pan) ? std::clamp(t.pan, -1.0, 1.0) : 0.0;
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1 - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0, 1 + pan)));
    Mix_SetPanning(channel, left, right);
  }

  void finish(int voice) {
    std::lock_guard lock(stateMutex_);
    finished_.push_back(voice);
  }

  // On the audio thread, or inside a halt on the main thread.
  static void SDLCALL channelDone(int channel) {
    Mixer* m = openMixer;
    if (!m) return;
    {
      std::lock_guard lock(m->stateMutex_);
      if (channel < 0 || channel >= static_cast<int>(m->channelVoice_.size())) return;
      const int voice = std::exchange(m->channelVoice_[channel], 0);
      if (voice == 0) return;  // stopped
      m->finished_.push_back(voice);
    }
    m->wakeEventLoop();
  }

  static void SDLCALL musicDone() {
    Mixer* m = openMixer;
    if (!m) return;
    {
      std::lock_guard lock(m->stateMutex_);
      const int voice = std::exchange(m->musicVoice_, 0);
      if (voice == 0) return;
      m->finished_.push_back(voice);
    }
    m->wakeEventLoop();
  }

  // An event of its own on SDL's queue, so that an event loop waiting for events runs its poll
  // (and delivers the completion) at once; the loop ignores the event itself.
  void wakeEventLoop() const {
    if (wakeEvent_ == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);  // fails harmlessly when no event loop runs
  }

  bool open_ = false;
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  int frequency_ = kFrequency;
  int frameBytes_ = 4;
  int nextVoice_ = 1;
  std::map<int, Voice> voices_;  // main thread only

  std::mutex stateMutex_;  // guards the three below
  std::vector<int> channelVoice_;
  int musicVoice_ = 0;
  std::vector<int> finished_;
};

}  // namespace

std::unique_ptr<SoundBackend> SoundSystem::makeMixer() {
  return std::make_unique<Mixer>();
}

}  // namespace platform
