// The sound backend on SDL_mixer. Effects are decoded once into chunks and played on mixer
// channels (more are allocated when all are busy); songs are streamed on the mixer's one music
// stream. SDL_mixer reports the end of a channel or of the music on its audio thread: the
// callbacks only note the voice in a queue, which the main thread empties through takeFinished.
//
// Threads. Everything of the SoundBackend is called on the main thread, the event loop's, and
// never waits on the sound server: a server may accept a connection and never answer, and
// SDL's audio start and its opening of a device then wait for half a minute each. So every try
// to open the device runs on a thread of its own, the opening thread, started by the main
// thread and joined by it once the try is over: it asks the sound server for its devices,
// starts SDL's audio where it is not started, and opens SDL_mixer (or, failing, stops SDL's
// audio again). While it runs, the main thread makes no call into SDL's audio or SDL_mixer
// and keeps its hands off what the try writes (the Opening, audioStarted_); the mixer is silent
// meanwhile, as without a device. Once the try is over, the main thread alone calls SDL_mixer
// again: it takes the open device, loads the sounds and plays the held song. A mixer that
// cannot start the opening thread stays silent, says so once, and tries again later. Only one
// try runs at a time, in the whole process: a mixer claims the device (openMixer) before it
// starts one. The mixer must be made after SDL's start where the main thread starts SDL, so
// that the two threads never start SDL's parts at the same time.
//
// Locking: the voice of each mixer channel and of the music stream is read by the callbacks
// and written by the main thread under one mutex, which is never held while calling into
// SDL_mixer (whose callbacks run with the audio device locked), so the two cannot deadlock. The
// main thread picks the channel for an effect itself: a channel without a voice is idle, since
// its voice is only cleared by its end callback or right before the main thread halts it.
//
// The device can go away (a monitor that sleeps, a headset unplugged, the sound server's output
// removed) and come back. SDL stops a device that goes away, and reports a new one as an event
// on a thread of its own; the mixer notes the event and acts on the main thread, in checkDevice,
// where it also finds its device stopped. When its device is gone it closes SDL_mixer
// and frees every chunk and song, keeping their paths; effects that were playing are over, the
// song waits. When an output device is added, or every few seconds, it tries to open one again,
// loads every sound that is still held, and plays the song on from where it was cut. The same
// retries open a device for a mixer that found none at first.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Lib.h"
#include "platform/PulseDevices.h"
#include "platform/QuietAlsa.h"
#include "platform/RegularFile.h"
#include "platform/Sound.h"
#include "platform/Trace.h"

namespace platform {

namespace {

constexpr int kFrequency = 44100;
constexpr int kFirstChannels = 32;
constexpr int kMostChannels = 512;
// How often a mixer without a device tries to open one, in milliseconds.
constexpr double kRetryMs = 3000;
// The ids SDL gives open audio devices are small numbers from 1.
constexpr SDL_AudioDeviceID kMostDeviceIds = 32;
// How long awaitDevice waits for a try to open the device, in milliseconds: only against a
// hang, since a test looks at what the try found next, however long the try takes (a try with
// ALSA takes seconds in a build under ThreadSanitizer, and minutes on one busy core).
constexpr int kMostAwaitMs = 600000;

// A sound file as the mixer holds it: decoded into a chunk (an effect) or opened for streaming
// (a song) while the device is open, and nothing but its path while it is not.
class MixerBuffer : public SoundBuffer {
 public:
  MixerBuffer(std::string file, bool streamed) : path(std::move(file)), stream(streamed) {}
  MixerBuffer(const MixerBuffer&) = delete;
  MixerBuffer& operator=(const MixerBuffer&) = delete;
  ~MixerBuffer() override { unload(); }

  // The length as last loaded: 0 until it has been.
  double length() const override { return lengthMs; }
  bool streamed() const override { return stream; }
  bool loaded() const { return chunk != nullptr || music != nullptr; }

  void unload() {
    if (chunk) Mix_FreeChunk(chunk);
    if (music) Mix_FreeMusic(music);
    chunk = nullptr;
    music = nullptr;
  }

  const std::string path;
  const bool stream;
  Mix_Chunk* chunk = nullptr;
  Mix_Music* music = nullptr;
  double lengthMs = 0;
};

class Mixer;
// The one mixer that has the device open or is trying to open it (main thread only), for
// SDL_mixer's callbacks too, which are set only while it is open.
Mixer* openMixer = nullptr;

// One try to open the device, run on the opening thread. What the try found is written there
// before `over` is set, and read on the main thread once it has joined the thread.
struct Opening {
  std::thread thread;
  std::atomic<bool> over{false};
  bool opened = false;
  std::string why;  // why it did not open
  SDL_AudioDeviceID device = 0;
  int frequency = kFrequency;
  int frameBytes = 4;
};

class Mixer : public SoundBackend {
 public:
  explicit Mixer(SoundSystem::StartThread startThread) : startThread_(std::move(startThread)) {
    if (openMixer) {
      trace("Sound is off: the audio device is already open");
      return;
    }
    silenceAlsaErrors();
    waiting_ = true;
    startOpening();
  }

  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  ~Mixer() override {
    // A try that runs is waited for: it may have opened the device, which is closed below.
    if (opening_) {
      opening_->thread.join();
      open_ = std::exchange(opening_, nullptr)->opened;
    }
    if (open_) {
      Mix_ChannelFinished(nullptr);
      Mix_HookMusicFinished(nullptr);
      Mix_HaltChannel(-1);
      Mix_HaltMusic();
    }
    voices_.clear();
    // No chunk or song outlives the device it was loaded for.
    unloadAll();
    if (open_) Mix_CloseAudio();
    if (openMixer == this) openMixer = nullptr;
    stopAudio();
  }

  std::shared_ptr<SoundBuffer> load(const std::string& path, bool stream) override {
    auto buffer = std::make_shared<MixerBuffer>(path, stream);
    if (open_ && !loadInto(*buffer)) return nullptr;
    // Without a device it is silent for now, and loads when one opens.
    if (open_ || waiting_) {
      std::erase_if(buffers_, [](const auto& held) { return held.expired(); });
      buffers_.push_back(buffer);
    }
    return buffer;
  }

  int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int times,
            const SoundTransform& transform) override {
    auto mixed = std::dynamic_pointer_cast<MixerBuffer>(buffer);
    if (!mixed) return 0;
    if (!open_) return waiting_ && mixed->stream ? holdSong(mixed, startMs, times, transform) : 0;
    if (!mixed->loaded()) return 0;
    const int voice = nextVoice_++;
    Voice v{mixed, nullptr, -1, startMs, times, volumeOf(transform)};
    if (mixed->stream) {
      {
        // The music that plays now is over: its end must not be reported.
        std::lock_guard lock(stateMutex_);
        musicVoice_ = 0;
      }
      Mix_HaltMusic();
      return playSong(voice, std::move(v)) ? voice : 0;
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
    if (voice == heldSong_) heldSong_ = 0;
    bool ours = false;
    if (open_) {
      std::lock_guard lock(stateMutex_);
      int& owner = v.buffer->stream ? musicVoice_ : channelVoice_[v.channel];
      ours = owner == voice;
      if (ours) owner = 0;
    }
    if (ours && v.buffer->stream) Mix_HaltMusic();
    if (ours && !v.buffer->stream) Mix_HaltChannel(v.channel);
    voices_.erase(it);
  }

  void setTransform(int voice, const SoundTransform& transform) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    v.volume = volumeOf(transform);
    if (!open_) return;  // a held song takes its volume along when it plays again
    bool ours = false;
    {
      std::lock_guard lock(stateMutex_);
      ours = (v.buffer->stream ? musicVoice_ : channelVoice_[v.channel]) == voice;
    }
    if (!ours) return;
    if (v.buffer->stream) {
      Mix_VolumeMusic(v.volume);  // the music stream has a volume and no pan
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

  void checkDevice() override {
    if (open_) {
      // SDL stops a device that went away before it reports the removal.
      if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) closeDevice();
      return;
    }
    if (opening_) {
      if (opening_->over.load(std::memory_order_acquire)) {
        opening_->thread.join();
        takeOpening();
      }
      return;
    }
    if (!waiting_) return;
    const double now = Lib::milliseconds();
    if (!added_.exchange(false) && now < nextTry_) return;
    nextTry_ = now + kRetryMs;
    if (openMixer) return;  // another mixer has the device
    startOpening();
  }

  void awaitDevice() override { awaitOpening(kMostAwaitMs); }

  // Waits at most mostMs for the try that runs, if one does, and takes what it found; false
  // when it still runs.
  bool awaitOpening(int mostMs) {
    if (!opening_) return true;
    for (int ms = 0; ms < mostMs && !opening_->over.load(std::memory_order_acquire); ms++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    checkDevice();
    return !opening_;
  }

 private:
  struct Voice {
    std::shared_ptr<MixerBuffer> buffer;  // kept until the voice is over
    std::unique_ptr<Mix_Chunk> part;      // the chunk that plays, for an effect
    int channel;                          // the mixer channel, for an effect
    double startMs;                       // for a song: where it plays (again) from
    int times;
    int volume;  // the mixer's volume, 0 to MIX_MAX_VOLUME
  };

  // Starts a try to open the device on the opening thread; without a thread for it, the mixer
  // says so (once) and waits for the next try.
  void startOpening() {
    auto opening = std::make_unique<Opening>();
    try {
      opening->thread = startThread_([this, o = opening.get()] {
        openDevice(*o);
        o->over.store(true, std::memory_order_release);
      });
    } catch (const std::system_error& e) {
      if (!threadFailed_) {
        trace(std::string("Sound is off: cannot start a thread to open the audio device (") +
              e.what() + ")");
      }
      threadFailed_ = true;
      tried_ = true;
      waitForDevice();
      return;
    }
    openMixer = this;
    opening_ = std::move(opening);
  }

  // On the opening thread: opens the device (and SDL's audio first where it is not started),
  // or tells why it cannot.
  void openDevice(Opening& o) {
    const bool starting = !audioStarted_;
    if (starting) {
      if (pulseServerWithoutDevices()) {
        o.why = "the sound server has no output";
        return;
      }
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        o.why = SDL_GetError();
        return;
      }
      audioStarted_ = true;
      SDL_AddEventWatch(&Mixer::watchDevices, this);
    }
    Mix_Init(MIX_INIT_OGG);
    bool wasOpen[kMostDeviceIds + 1] = {};
    for (SDL_AudioDeviceID id = 1; id <= kMostDeviceIds; id++) {
      wasOpen[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
      o.why = Mix_GetError();
      // SDL's audio started for this try is stopped again, so that the next try takes the best
      // driver there is then (a sound server started since, say). Once a device was open,
      // SDL's audio is kept: it reports the devices that are added.
      if (starting) stopAudio();
      return;
    }
    // SDL_mixer does not tell which device it opened: the one that plays now and did not.
    for (SDL_AudioDeviceID id = 1; id <= kMostDeviceIds && o.device == 0; id++) {
      if (!wasOpen[id] && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) o.device = id;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    o.frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    o.frequency = frequency;
    o.opened = true;
  }

  // On the main thread, once the opening thread is joined: takes the device it opened, loads
  // every sound still held and plays the held song; or, without a device, waits for the next
  // try.
  void takeOpening() {
    const std::unique_ptr<Opening> o = std::move(opening_);
    const bool first = !std::exchange(tried_, true);
    if (!o->opened) {
      openMixer = nullptr;
      if (first) trace("Sound is off: no audio device (" + o->why + ")");
      waitForDevice();
      return;
    }
    device_ = o->device;
    frequency_ = o->frequency;
    frameBytes_ = o->frameBytes;
    added_ = false;
    open_ = true;
    waiting_ = false;
    if (wakeEvent_ == static_cast<Uint32>(-1)) wakeEvent_ = SDL_RegisterEvents(1);
    const int allocated = Mix_AllocateChannels(kFirstChannels);
    {
      std::lock_guard lock(stateMutex_);
      channelVoice_.assign(allocated, 0);
      musicVoice_ = 0;
    }
    Mix_ChannelFinished(&Mixer::channelDone);
    Mix_HookMusicFinished(&Mixer::musicDone);
    if (!first) trace("Sound is on again");
    for (const auto& held : buffers_) {
      if (auto buffer = held.lock()) loadInto(*buffer);
    }
    playHeldSong();
  }

  // The device is gone: the effects that were playing are over, the song is held to play on
  // from where it was cut, and everything loaded for the device is freed before it closes.
  void closeDevice() {
    trace("Sound is off: the audio device went away");
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    int song = 0;
    {
      std::lock_guard lock(stateMutex_);
      song = std::exchange(musicVoice_, 0);
      for (auto& [voice, v] : voices_) {
        if (!v.buffer->stream && channelVoice_[v.channel] == voice) finished_.push_back(voice);
      }
      channelVoice_.clear();
    }
    if (auto it = voices_.find(song); it != voices_.end()) {
      const double at = Mix_GetMusicPosition(it->second.buffer->music);
      if (at >= 0) it->second.startMs = at * 1000;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    std::erase_if(voices_, [song](const auto& entry) { return entry.first != song; });
    heldSong_ = voices_.empty() ? 0 : song;
    unloadAll();
    Mix_CloseAudio();
    open_ = false;
    openMixer = nullptr;
    device_ = 0;
    waiting_ = true;
    waitForDevice();
  }

  void stopAudio() {
    if (!audioStarted_) return;
    SDL_DelEventWatch(&Mixer::watchDevices, this);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }

  void waitForDevice() { nextTry_ = Lib::milliseconds() + kRetryMs; }

  // While the device is away a song that starts is held, to play once it is back; the song held
  // before is over without an end.
  int holdSong(const std::shared_ptr<MixerBuffer>& buffer, double startMs, int times,
               const SoundTransform& transform) {
    if (heldSong_ != 0) voices_.erase(std::exchange(heldSong_, 0));
    const int voice = nextVoice_++;
    if (startMs >= buffer->lengthMs && buffer->lengthMs > 0) {
      finish(voice);
      return voice;
    }
    voices_.emplace(voice, Voice{buffer, nullptr, -1, startMs, times, volumeOf(transform)});
    heldSong_ = voice;
    return voice;
  }

  void playHeldSong() {
    const int voice = std::exchange(heldSong_, 0);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice v = std::move(it->second);
    voices_.erase(it);
    // A song that can no longer be played has come to its end.
    if (!v.buffer->loaded() || !playSong(voice, std::move(v))) finish(voice);
  }

  // Plays a song on the music stream as voice, whose end is reported; false when it cannot.
  bool playSong(int voice, Voice v) {
    Mix_VolumeMusic(v.volume);
    if (v.startMs >= v.buffer->lengthMs && v.buffer->lengthMs > 0) {
      finish(voice);  // nothing left to play: it has played to its end at once
      return true;
    }
    {
      std::lock_guard lock(stateMutex_);
      musicVoice_ = voice;
    }
    if (Mix_FadeInMusicPos(v.buffer->music, v.times, 0, v.startMs / 1000) != 0) {
      std::lock_guard lock(stateMutex_);
      musicVoice_ = 0;
      return false;
    }
    voices_.emplace(voice, std::move(v));
    return true;
  }

  // Decodes or opens the buffer's file for the open device; false, with a trace line, when it
  // cannot be read.
  bool loadInto(MixerBuffer& buffer) const {
    const std::string what = buffer.stream ? "song" : "sound";
    // SDL_mixer would wait for ever on a FIFO and read a device without end: only a regular
    // file of a sane size is handed to it, any other fails as a file it cannot load.
    if (std::string why; !RegularFile::check(buffer.path, why)) {
      trace("Cannot load the " + what + " \"" + buffer.path + "\": " + why);
      return false;
    }
    if (buffer.stream) {
      buffer.music = Mix_LoadMUS(buffer.path.c_str());
      if (!buffer.music) {
        trace("Cannot load the song \"" + buffer.path + "\": " + Mix_GetError());
        return false;
      }
      const double seconds = Mix_MusicDuration(buffer.music);
      buffer.lengthMs = seconds > 0 ? seconds * 1000 : 0;
      return true;
    }
    buffer.chunk = Mix_LoadWAV(buffer.path.c_str());
    if (!buffer.chunk) {
      trace("Cannot load the sound \"" + buffer.path + "\": " + Mix_GetError());
      return false;
    }
    const double frames = static_cast<double>(buffer.chunk->alen / frameBytes_);
    buffer.lengthMs = frames * 1000 / frequency_;
    return true;
  }

  // Frees every chunk and song still held, and forgets the buffers that are no more.
  void unloadAll() {
    std::erase_if(buffers_, [](const std::weak_ptr<MixerBuffer>& held) {
      auto buffer = held.lock();
      if (buffer) buffer->unload();
      return !buffer;
    });
  }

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

  // On the thread that pushes the event (SDL's audio or device thread, or the main thread):
  // notes the arrival of any output device for checkDevice.
  static int SDLCALL watchDevices(void* self, SDL_Event* e) {
    if (e->type == SDL_AUDIODEVICEADDED && e->adevice.iscapture == 0) {
      static_cast<Mixer*>(self)->added_ = true;
    }
    return 1;
  }

  // An event of its own on SDL's queue, so that an event loop waiting for events runs its poll
  // (and delivers the completion) at once; the loop ignores the event itself.
  void wakeEventLoop() const {
    if (wakeEvent_ == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);  // fails harmlessly when no event loop runs
  }

  const SoundSystem::StartThread startThread_;
  std::unique_ptr<Opening> opening_;  // the try that runs
  // SDL's audio subsystem, started by this mixer: the opening thread's while a try runs.
  bool audioStarted_ = false;
  bool open_ = false;
  bool waiting_ = false;  // for a device to open, trying again at nextTry_ (or trying now)
  bool tried_ = false;    // a try to open the device has ended
  bool threadFailed_ = false;
  double nextTry_ = 0;
  SDL_AudioDeviceID device_ = 0;  // SDL's id of the open device
  std::atomic<bool> added_{false};
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  int frequency_ = kFrequency;
  int frameBytes_ = 4;
  int nextVoice_ = 1;
  std::map<int, Voice> voices_;                      // main thread only
  int heldSong_ = 0;                                 // the song that plays once the device is back
  std::vector<std::weak_ptr<MixerBuffer>> buffers_;  // to load again when the device is back

  std::mutex stateMutex_;  // guards the three below
  std::vector<int> channelVoice_;
  int musicVoice_ = 0;
  std::vector<int> finished_;
};

}  // namespace

bool SoundSystem::settleBeforeQuit(int mostMs) {
  return !openMixer || openMixer->awaitOpening(mostMs);
}

std::unique_ptr<SoundBackend> SoundSystem::makeMixer(StartThread startThread) {
  if (!startThread) {
    startThread = [](std::function<void()> fn) { return std::thread(std::move(fn)); };
  }
  return std::make_unique<Mixer>(std::move(startThread));
}

}  // namespace platform
