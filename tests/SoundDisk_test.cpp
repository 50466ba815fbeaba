// The real mixer on SDL's disk audio driver, which writes the mixed output to a file: what the
// library plays must be in it.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/SoundState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lanthorn/Music.h"
#include "platform/Assets.h"
#include "platform/Sound.h"

namespace Music = lanthorn::Music;
namespace SoundSystem = platform::SoundSystem;

using testsupport::ScopedEnv;

using testsupport::resetMusic;

namespace {

constexpr double kRate = 44100;

// The power of one frequency in the samples (Goertzel's filter).
double power(const std::vector<double>& x, double freq) {
  const double k = 2 * std::cos(2 * std::numbers::pi * freq / kRate);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s = v + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Plays through the library's sound module with the mixer writing to a file; `delayMs` is the
// disk driver's pause per buffer ("" for real time, "0" for as fast as it can).
class SoundDisk : public ::testing::Test {
 protected:
  void open(const std::string& delayMs) {
    if (!delayMs.empty()) delay.emplace("SDL_DISKAUDIODELAY", delayMs);
    mixer = SoundSystem::makeMixer();
    mixer->awaitDevice();
    mixer->awaitDevice();
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    ASSERT_EQ(frequency, kRate);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);
    SoundSystem::setBackend(mixer.get());
    platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
    resetMusic();
  }

  // Closes the device and reads what it wrote, as mono samples from -1 to 1.
  std::vector<double> close() {
    resetMusic();
    SoundSystem::setBackend(nullptr);
    mixer.reset();
    std::ifstream in(file, std::ios::binary);
    std::vector<double> mono;
    std::int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
      mono.push_back((frame[0] + frame[1]) / 65536.0);
    }
    return mono;
  }

  void TearDown() override {
    if (mixer) close();
    std::filesystem::remove(file);
  }

  const std::string file = (std::filesystem::temp_directory_path() /
                            ("quorlen-disk-audio-" + std::to_string(getpid()) + ".raw"))
                               .string();
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv output{"SDL_DISKAUDIOFILE", file};
  std::optional<ScopedEnv> delay;
  std::unique_ptr<platform::SoundBackend> mixer;
};

// The mixer, slow to come back from starting a voice: it returns only once the device has mixed
// two more buffers, as when the main thread is held up right after a start. A volume set only
// after the start then comes too late for those buffers. With `kept` above 0, the output keeps
// only the first `kept` buffers from the last start on, and is silent elsewhere: runs that stop
// the voice at different times then all give the same stretch of it.
class SlowToStart : public platform::SoundBackend {
 public:
  SlowToStart(platform::SoundBackend& mixer, int kept) : mixer_(mixer), kept_(kept) {
    for (SDL_AudioDeviceID id = 1; id <= 32 && device_ == 0; id++) {
      if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
    }
    Mix_SetPostMix(&SlowToStart::mixed, this);
  }
  ~SlowToStart() override { Mix_SetPostMix(nullptr, nullptr); }
  SlowToStart(const SlowToStart&) = delete;
  SlowToStart& operator=(const SlowToStart&) = delete;

  std::shared_ptr<platform::SoundBuffer> load(const std::string& path, bool stream) override {
    return mixer_.load(path, stream);
  }
  int start(const std::shared_ptr<platform::SoundBuffer>& buffer, double startMs, int times,
            const platform::SoundTransform& transform) override {
    // The device is locked while the voice starts (the mixer locks it again, to start it): the
    // voice sounds from the first buffer mixed after those counted here.
    SDL_LockAudioDevice(device_);
    started_ = buffers_.load();
    const int voice = mixer_.start(buffer, startMs, times, transform);
    SDL_UnlockAudioDevice(device_);
    waitForBuffers(2);
    return voice;
  }
  void stop(int voice) override { mixer_.stop(voice); }
  void setTransform(int voice, const platform::SoundTransform& transform) override {
    mixer_.setTransform(voice, transform);
  }
  std::vector<int> takeFinished() override { return mixer_.takeFinished(); }

  // Waits until the device has mixed n more buffers.
  void waitForBuffers(int n) {
    const int until = buffers_ + n;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    while (buffers_ < until && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  // On the audio thread, with the device locked.
  static void SDLCALL mixed(void* self, Uint8* stream, int bytes) {
    auto* slow = static_cast<SlowToStart*>(self);
    const int buffer = slow->buffers_++;
    const int from = slow->started_;
    if (slow->kept_ > 0 && (from < 0 || buffer < from || buffer >= from + slow->kept_)) {
      std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
  }

  platform::SoundBackend& mixer_;
  const int kept_;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<int> buffers_{0};
  std::atomic<int> started_{-1};  // the buffers mixed before the last start
};

// Effects and songs sound at their level from their first sample on, however slow the start:
// the loudest sample of the whole output is the loudest at full level times the volume. The
// effect is heard whole; of the song, every run keeps the same stretch, its first 20 buffers
// (the song plays on until the main thread stops it, later in one run than in another).
TEST_F(SoundDisk, SoundsAreAtTheirLevelFromTheFirstSample) {
  struct Case {
    const char* name;
    double level, master;
  };
  const Case cases[] = {
      {"full level", 1, 1},         {"quiet", 0.25, 1}, {"muted", 1, 0},
      {"half of a half", 0.5, 0.5}, {"level 0", 0, 1},
  };
  for (bool song : {false, true}) {
    double fullPeak = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(song ? "song, " : "effect, ") + c.name);
      open("0");
      {
        SlowToStart slow(*mixer, song ? 20 : 0);
        SoundSystem::setBackend(&slow);
        Music::loadsound("beep3", c.level);
        Music::loadsong("grabthem", c.level);
        Music::globalsound = c.master;
        if (song) {
          Music::play("grabthem");
          slow.waitForBuffers(20);
          Music::stop();
        } else {
          Music::playsound("beep3");
          auto channel = Music::efchannel.at(0);
          ASSERT_TRUE(
              testsupport::pollUntil([&] { return !channel->playing(); }, testsupport::kHangLimit));
        }
        resetMusic();
        SoundSystem::setBackend(mixer.get());
      }
      const std::vector<double> out = close();
      double peak = 0;
      for (double v : out) peak = std::max(peak, std::abs(v));
      const double volume = c.level * c.master;
      if (volume == 1) {
        fullPeak = peak;
        ASSERT_GT(fullPeak, 0.05);
      } else if (volume == 0) {
        EXPECT_EQ(peak, 0);
      } else {
        EXPECT_LE(peak, fullPeak * volume * 1.02 + 2 / 32768.0);
        EXPECT_GE(peak, fullPeak * volume * (song ? 0.5 : 0.95));
      }
    }
  }
}

TEST_F(SoundDisk, OneBeepPutsItsPitchIntoTheMix) {
  open("");
  for (int i = 1; i <= 12; i++) Music::loadsound("beep" + std::to_string(i));
  Music::playsound("beep3");  // E5
  auto channel = Music::efchannel.at(0);
  ASSERT_TRUE(testsupport::pollUntil([&] { return !channel->playing(); }, testsupport::kHangLimit));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<double> out = close();

  // The stretch that sounds.
  std::size_t first = out.size(), last = 0;
  for (std::size_t i = 0; i < out.size(); i++) {
    if (std::abs(out[i]) > 0.01) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, last);
  const double seconds = (last - first) / kRate;
  EXPECT_NEAR(seconds, 0.22, 0.03);
  const std::vector<double> beep(out.begin() + first, out.begin() + last + 1);

  // Its pitch: the strongest frequency between 200 Hz and 3 kHz.
  double peak = 0, peakPower = 0;
  for (double f = 200; f <= 3000; f += 1) {
    const double p = power(beep, f);
    if (p > peakPower) {
      peakPower = p;
      peak = f;
    }
  }
  EXPECT_NEAR(peak, 659.26, 4);
  // The neighbouring notes of the scale are far weaker.
  for (double other : {587.33, 783.99, 523.25, 880.0}) {
    EXPECT_LT(power(beep, other) * 20, power(beep, 659.26)) << other << " Hz";
  }
}

TEST_F(SoundDisk, TheSongLoops) {
  open("0");  // the song's 30.72 s go by as fast as the mixer can write them
  Music::loadsong("grabthem");
  Music::play("grabthem");
  // The channels the song played on, kept so that each is told apart from the next.
  std::vector<std::shared_ptr<platform::SoundChannel>> channels{Music::musicchannel};
  ASSERT_TRUE(testsupport::pollUntil(
      [&] {
        if (Music::musicchannel != channels.back()) channels.push_back(Music::musicchannel);
        return channels.size() >= 3;  // started, and looped twice
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(Music::currentsong, "grabthem");
  const std::vector<double> out = close();

  // The song has no silence in it: twice its length must sound, in 0.1 s windows.
  const std::size_t window = 4410;
  double sounding = 0;
  for (std::size_t at = 0; at + window <= out.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; i++) sum += out[i] * out[i];
    if (std::sqrt(sum / window) > 0.01) sounding += 0.1;
  }
  EXPECT_GT(sounding, 2 * 30.72 - 0.5);
  EXPECT_LT(sounding, 3 * 30.72);
}

}  // namespace
