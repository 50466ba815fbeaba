// The real mixer when its audio device goes away and comes back, on SDL's disk driver: a device
// that goes away is one SDL has stopped (closed here under the mixer), a device that comes is
// reported as an event (pushed here as SDL would), and a device that can no longer be written is
// one whose output file cannot be made. The driver starts its file anew
// each time the device opens, so what it holds is what was played since.

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "lanthorn/Music.h"
#include "platform/Assets.h"
#include "platform/Lib.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "tests/support/SoundState.h"

namespace Music = lanthorn::Music;
namespace SoundSystem = platform::SoundSystem;
using testsupport::ScopedEnv;

namespace {

// The output device that plays: with one mixer, the mixer's; 0 when none does.
SDL_AudioDeviceID playingDevice() {
  for (SDL_AudioDeviceID id = 1; id <= 32; id++) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  }
  return 0;
}

void pushDeviceEvent(Uint32 type, Uint32 which) {
  SDL_Event e{};
  e.type = type;
  e.adevice.which = which;
  e.adevice.iscapture = 0;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Lib::setClock([this] { return now; });
    platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
    std::filesystem::remove(file);
  }

  void TearDown() override {
    testsupport::resetMusic();
    SoundSystem::setBackend(nullptr);
    mixer.reset();
    platform::setTraceSink({});
    platform::Lib::setClock({});
    std::filesystem::remove(file);
  }

  // A mixer in place, with the toy's sounds registered and the song started 10 s in (at byte
  // songFrom of the output, or after it: the device writes what it mixed a little later).
  void openWithTheToysSounds(SoundSystem::StartThread startThread = {}) {
    mixer = SoundSystem::makeMixer(std::move(startThread));
    mixer->awaitDevice();
    SoundSystem::setBackend(mixer.get());
    testsupport::resetMusic();
    Music::loadsound("beep3", 0.5);
    Music::loadsong("grabthem", 0.5);
    songFrom = written();
    Music::play("grabthem", 10);
  }

  // One poll of the event loop, and the outcome of the try to open the device it started, which
  // runs on a thread of its own (a poll takes it once the try is over).
  void poll() {
    SoundSystem::dispatchCompletions();
    mixer->awaitDevice();
  }

  // The bytes the device has written since it opened.
  std::uintmax_t written() const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
  }

  // Waits until the device has written `seconds` of sound from byte `from` on (from its opening
  // by default); the loudest sample of it, from 0 to 1.
  double peakOf(double seconds, std::uintmax_t from = 0) {
    from -= from % 4;  // a whole frame
    const auto bytes = from + static_cast<std::uintmax_t>(seconds * 44100) * 4;
    const auto end = std::chrono::steady_clock::now() + testsupport::kHangLimit;
    while (written() < bytes && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::int16_t frame[2];
    double peak = 0;
    for (std::uintmax_t at = from;
         at < bytes && in.read(reinterpret_cast<char*>(frame), sizeof frame); at += sizeof frame) {
      peak = std::max({peak, std::abs(frame[0] / 32768.0), std::abs(frame[1] / 32768.0)});
    }
    return peak;
  }

  // Dispatches sound completions until done(), or false against a hang.
  template <typename F>
  static bool waitFor(F done) {
    return testsupport::pollUntil(done, testsupport::kHangLimit);
  }

  bool traced(const std::string& text) const {
    return std::ranges::any_of(
        traces, [&](const auto& line) { return line.find(text) != std::string::npos; });
  }

  const std::string file = (std::filesystem::temp_directory_path() /
                            ("quorlen-device-" + std::to_string(getpid()) + ".raw"))
                               .string();
  ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv output{"SDL_DISKAUDIOFILE", file};
  double now = 1000;
  std::uintmax_t songFrom = 0;
  std::vector<std::string> traces;
  std::unique_ptr<platform::SoundBackend> mixer;
};

// The device goes, stopped under the mixer, and comes back, as SDL reports a new device or at
// the next try: meanwhile the toy runs on silent; then every sound is loaded again and the song
// plays on from where it was cut.
TEST_F(SoundDevice, TheSongPlaysOnAndTheEffectsSoundAgain) {
  struct Case {
    const char* name;
    bool addedEvent;  // else the mixer tries again after a while
  };
  const Case cases[] = {
      {"closed, added", true},
      {"closed, tried again", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWithTheToysSounds();
    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_GT(peakOf(1, songFrom), 0.05) << "the song is not heard at first";
    // It has played a second, whatever the time loading took after the device opened.
    ASSERT_TRUE(waitFor([] { return Mix_GetMusicPosition(nullptr) >= 11; }));
    Music::playsound("beep3");
    auto beep = Music::efchannel.at(0);
    int beepEnds = 0;
    beep->addEventListener("soundComplete", [&](platform::Event&) { ++beepEnds; });
    ASSERT_TRUE(beep->playing());

    const double cut = Mix_GetMusicPosition(nullptr);  // or a little later
    SDL_CloseAudioDevice(device);
    poll();
    EXPECT_EQ(playingDevice(), 0u);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the mixer is still open";
    EXPECT_TRUE(traced("Sound is off: the audio device went away"));
    // The effect that was playing is over; the song waits.
    EXPECT_EQ(beepEnds, 1);
    EXPECT_FALSE(beep->playing());
    EXPECT_TRUE(Music::musicchannel->playing());

    // The toy runs on: effects stay silent, the channels take what is asked of them.
    for (int i = 0; i < 20; i++) Music::playsound("beep3");
    EXPECT_FALSE(Music::efchannel.at(0)->playing());
    Music::stopsound();
    Music::updateallvolumes();
    now += 2999;
    poll();
    EXPECT_EQ(playingDevice(), 0u) << "tried again too soon";

    if (c.addedEvent) {
      pushDeviceEvent(SDL_AUDIODEVICEADDED, 0);
    } else {
      now += 1;
    }
    std::filesystem::remove(file);
    poll();
    ASSERT_NE(playingDevice(), 0u) << "the device did not open again";
    EXPECT_TRUE(traced("Sound is on again"));
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    const double at = Mix_GetMusicPosition(nullptr);
    EXPECT_GE(at, cut) << "the song did not play on from where it was";
    EXPECT_LT(at, cut + 1);
    EXPECT_GT(peakOf(1, written()), 0.05) << "the song is not heard";

    // The effects were loaded again: the beep sounds on its own.
    Music::stop();
    EXPECT_NEAR(Music::efchan.at(0)->length(), 220, 1);
    std::filesystem::remove(file);
    SDL_CloseAudioDevice(playingDevice());
    poll();
    pushDeviceEvent(SDL_AUDIODEVICEADDED, 0);
    poll();
    ASSERT_NE(playingDevice(), 0u);
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "a stopped song came back";
    const std::uintmax_t beepFrom = written();
    Music::playsound("beep3");
    auto again = Music::efchannel.at((Music::currentefchan + 15) % 16);
    EXPECT_TRUE(again->playing());
    EXPECT_TRUE(waitFor([&] { return !again->playing(); }));
    EXPECT_GT(peakOf(1, beepFrom), 0.01) << "the beep is not heard";

    testsupport::resetMusic();
    SoundSystem::setBackend(nullptr);
    mixer.reset();
    traces.clear();
  }
}

// What the library does to the song while the device is away holds when it comes back.
TEST_F(SoundDevice, TheSongIsAsTheLibraryLeftIt) {
  struct Case {
    const char* name;
    void (*meanwhile)();
    bool plays;
    int volume;  // of the music stream, 0 to 128
  };
  const Case cases[] = {
      {"nothing", [] {}, true, 64},
      {"stopped", [] { Music::stop(); }, false, 0},
      {"the channel stopped", [] { Music::musicchannel->stop(); }, false, 0},
      {"muted",
       [] {
         Music::globalsound = 0;
         Music::updateallvolumes();
       },
       true, 0},
      {"stopped and started again",
       [] {
         Music::play("nothing");
         Music::play("grabthem");
       },
       true, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWithTheToysSounds();
    SDL_CloseAudioDevice(playingDevice());
    poll();
    ASSERT_EQ(playingDevice(), 0u);
    c.meanwhile();
    pushDeviceEvent(SDL_AUDIODEVICEADDED, 0);
    poll();
    ASSERT_NE(playingDevice(), 0u);
    EXPECT_EQ(Mix_PlayingMusic(), c.plays ? 1 : 0);
    if (c.plays) {
      EXPECT_EQ(Mix_VolumeMusic(-1), c.volume);
    }
    testsupport::resetMusic();
    SoundSystem::setBackend(nullptr);
    mixer.reset();
  }
}

// A mixer that found no device at first opens one at a later try, quietly until then, and the
// sounds registered meanwhile play.
TEST_F(SoundDevice, AMixerWithoutADeviceOpensOneLater) {
  {
    ScopedEnv nowhere{"SDL_DISKAUDIOFILE", "/nonexistent-folder/quorlen.raw"};
    openWithTheToysSounds();
    ASSERT_EQ(playingDevice(), 0u);
    EXPECT_EQ(Music::musicchan.at(0)->length(), 0);
    now += 3000;
    poll();
    EXPECT_EQ(playingDevice(), 0u);
  }
  EXPECT_TRUE(Music::musicchannel->playing());
  now += 2999;
  poll();
  EXPECT_EQ(playingDevice(), 0u) << "tried again too soon";
  now += 1;
  poll();
  ASSERT_NE(playingDevice(), 0u);
  EXPECT_NEAR(Music::musicchan.at(0)->length(), 30720, 1);
  EXPECT_NEAR(Music::efchan.at(0)->length(), 220, 1);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_GT(peakOf(1, written()), 0.05);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find("Sound is off: no audio device ("), std::string::npos) << traces[0];
  EXPECT_NE(traces[1].find("Sound is on again"), std::string::npos) << traces[1];
}

// Without a thread to open the device on (the user's processes at their limit, say) the mixer
// is silent and says so once; a later try, once a thread starts, opens the device, and the song
// plays.
TEST_F(SoundDevice, WithoutAThreadToOpenItOnTheMixerIsSilentUntilOneStarts) {
  int refusals = 3;
  openWithTheToysSounds([&](std::function<void()> fn) {
    if (refusals > 0) {
      --refusals;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(fn));
  });
  EXPECT_EQ(playingDevice(), 0u);
  EXPECT_EQ(Music::musicchan.at(0)->length(), 0);
  for (int i = 0; i < 2; i++) {
    now += 3000;
    poll();
    EXPECT_EQ(playingDevice(), 0u);
  }
  EXPECT_EQ(refusals, 0);
  now += 3000;
  poll();
  ASSERT_NE(playingDevice(), 0u);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_NEAR(Music::efchan.at(0)->length(), 220, 1);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find("Sound is off: cannot start a thread to open the audio device ("),
            std::string::npos)
      << traces[0];
  EXPECT_NE(traces[1].find("Sound is on again"), std::string::npos) << traces[1];
}

// The end of the loop stops SDL only once a try to open the device is over: SDL's audio
// stopped from under the opening thread crashed it (its device thread called a function SDL
// had cleared). The try here starts late, after the loop has been asked to end.
TEST_F(SoundDevice, TheEndOfTheLoopWaitsForATryToOpenTheDevice) {
  ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
  platform::Lib::start([] {}, 64, 64, 30.0, 0x000000, 0, "Quorlen");
  mixer = SoundSystem::makeMixer([](std::function<void()> fn) {
    return std::thread([fn = std::move(fn)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      fn();
    });
  });
  platform::Lib::shutdown();
  mixer->awaitDevice();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the try opened SDL's audio after SDL stopped";
}

// A sound server that takes connections and never answers, as a wedged one does: it listens
// and never accepts. Gone (closed) when the object is.
class SilentServer {
 public:
  SilentServer() {
    std::filesystem::create_directories(folder_);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath();
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) return;
    path.copy(address.sun_path, path.size());
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 16) == 0;
  }
  ~SilentServer() {
    close();
    std::filesystem::remove_all(folder_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool listening() const { return listening_; }
  std::string socketPath() const { return (folder_ / "native").string(); }
  // The server goes: a connection waiting for it fails at once.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("quorlen-silent-" + std::to_string(getpid()));
  int fd_ = -1;
  bool listening_ = false;
};

// SDL's audio waits half a minute at its start for a server that never answers. The loop goes on
// meanwhile: the mixer is made, sounds load and play silently, polls past many retries come back
// at once. Once the server is gone the try ends, and the mixer says that sound is off.
TEST_F(SoundDevice, TheLoopNeverWaitsForASilentSoundServer) {
  ScopedEnv pulseDriver{"SDL_AUDIODRIVER", "pulseaudio"};
  SilentServer server;  // gone before the mixer, whose end waits for its try
  ASSERT_TRUE(server.listening());
  ScopedEnv pulse{"PULSE_SERVER", "unix:" + server.socketPath()};
  const auto began = std::chrono::steady_clock::now();
  mixer = SoundSystem::makeMixer();
  SoundSystem::setBackend(mixer.get());
  const auto beep = mixer->load(QUORLEN_BINARY_DIR "/data/sounds/beep1.ogg", false);
  const auto song = mixer->load(QUORLEN_BINARY_DIR "/data/music/grabthem.ogg", true);
  ASSERT_TRUE(beep && song);
  EXPECT_EQ(song->length(), 0);
  EXPECT_FALSE(platform::Sound(beep).play()->playing());
  const auto playing = platform::Sound(song).play();
  for (int i = 0; i < 10; i++) {
    now += 3000;
    SoundSystem::dispatchCompletions();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
  EXPECT_TRUE(playing->playing()) << "the song waits for the device";
  EXPECT_TRUE(traces.empty());

  server.close();
  mixer->awaitDevice();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_NE(traces[0].find("Sound is off: no audio device ("), std::string::npos) << traces[0];
  SoundSystem::setBackend(nullptr);
  mixer.reset();
}

// SDL's PulseAudio driver, linked to the client library, asks the server for its default devices
// through the program's own pa_context_get_server_info (platform/PulseDevices.cpp), which names a
// device the server has lost "" where the library's call leaves it out and SDL's copy of it
// crashes. The program's call must come first, for SDL as for anyone: a build that leaves it out
// or hides it brings the crash back (e2e.sound_device_test shows the crash itself).
TEST(SoundDeviceServerInfo, SdlFindsTheProgramsOwnCallFirst) {
  void* first = dlsym(RTLD_DEFAULT, "pa_context_get_server_info");
  void* library = dlsym(RTLD_NEXT, "pa_context_get_server_info");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(first, library);
  Dl_info where{};
  ASSERT_NE(dladdr(first, &where), 0);
  EXPECT_EQ(std::string(where.dli_fname).find("libpulse"), std::string::npos) << where.dli_fname;
}

}  // namespace
