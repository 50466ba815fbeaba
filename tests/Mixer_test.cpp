// The SDL_mixer backend, on SDL's dummy audio driver, and without any device.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "platform/Trace.h"
#include "tests/support/SoundState.h"

using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;
namespace SoundSystem = platform::SoundSystem;
using testsupport::countCompletions;
using testsupport::ScopedEnv;

namespace {

// The build directory and "/" are joined at compile time as adjacent literals; every test path is
// appended to this prefix.
const std::string kData = QUORLEN_BINARY_DIR "/";

class MixerTest : public ::testing::Test {
 protected:
  // The driver member is built before SetUp runs, so SDL_AUDIODRIVER is already "dummy" when
  // makeMixer opens audio.
  void SetUp() override {
    mixer = SoundSystem::makeMixer();
    mixer->awaitDevice();
    SoundSystem::setBackend(mixer.get());
  }
  void TearDown() override {
    // The backend is cleared before the mixer is destroyed so the sound system is never left
    // holding its freed pointer.
    SoundSystem::setBackend(nullptr);
    mixer.reset();
  }
  std::shared_ptr<Sound> load(const std::string& path, bool stream = false) {
    auto buffer = mixer->load(kData + path, stream);
    // A missing file gives no buffer and so a null Sound, which the none.ogg check relies on.
    return buffer ? std::make_shared<Sound>(buffer) : nullptr;
  }

  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::unique_ptr<platform::SoundBackend> mixer;
};

TEST_F(MixerTest, LengthsAreTheDecodedAndStreamedDurations) {
  auto beep = load("data/sounds/beep1.ogg");
  ASSERT_TRUE(beep);
  // Lengths are in milliseconds, to within 1 ms; the streamed song is measured without decoding it
  // whole.
  EXPECT_NEAR(beep->length(), 220, 1);
  auto song = load("data/music/grabthem.ogg", true);
  ASSERT_TRUE(song);
  EXPECT_NEAR(song->length(), 30720, 1);
  EXPECT_FALSE(load("data/sounds/none.ogg"));
}

TEST_F(MixerTest, AnEffectCompletesAtItsEndAndAStoppedOneNever) {
  auto beep = load("data/sounds/beep2.ogg");
  ASSERT_TRUE(beep);
  int done = 0, stoppedDone = 0;
  auto channel = beep->play(100);
  countCompletions(*channel, &done);
  auto stopped = beep->play();
  countCompletions(*stopped, &stoppedDone);
  stopped->stop();
  EXPECT_TRUE(testsupport::pollUntil([&] { return done == 1; }, testsupport::kHangLimit));
  // Polling a further 300 ms with a condition that never holds gives any late or repeated
  // completion time to arrive before the counts are checked.
  testsupport::pollUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(stoppedDone, 0);
}

TEST_F(MixerTest, AStartPastTheEndCompletesAtOnce) {
  auto beep = load("data/sounds/beep2.ogg");
  int done = 0;
  auto channel = beep->play(5000);
  countCompletions(*channel, &done);
  // One dispatch suffices: the channel is already complete when play returns, with nothing left to
  // wait for.
  SoundSystem::dispatchCompletions();
  EXPECT_EQ(done, 1);
}

TEST_F(MixerTest, ManyEffectsAtOnceAllPlay) {
  auto beep = load("data/sounds/beep1.ogg");
  std::vector<std::shared_ptr<SoundChannel>> channels;
  // All 80 must be playing together, so none is refused or takes another's place.
  for (int i = 0; i < 80; i++) channels.push_back(beep->play());
  for (auto& c : channels) EXPECT_TRUE(c->playing());
  for (auto& c : channels) c->stop();
}

TEST_F(MixerTest, AStoppedSongDoesNotComplete) {
  auto song = load("data/music/grabthem.ogg", true);
  int done = 0;
  auto channel = song->play(30600);  // 120 ms before the end
  countCompletions(*channel, &done);
  auto replaced = song->play(30650);  // the first stops, the second plays to its end
  int replacedDone = 0;
  countCompletions(*replaced, &replacedDone);
  EXPECT_TRUE(testsupport::pollUntil([&] { return replacedDone == 1; }, testsupport::kHangLimit));
  // The replacing channel's completion shows completions were dispatched, so the first one's zero
  // count is meaningful.
  EXPECT_EQ(done, 0);
}

// With no device, loading still gives a buffer, its length is 0, and a played channel never plays
// but still accepts a transform and stop.
TEST(MixerWithoutDevice, RunsOnSilentlyWithOneTraceLine) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::vector<std::string> lines;
  platform::setTraceSink([&](const std::string& line) { lines.push_back(line); });
  auto mixer = SoundSystem::makeMixer();
  mixer->awaitDevice();
  SoundSystem::setBackend(mixer.get());
  auto buffer = mixer->load(kData + "data/sounds/beep1.ogg", false);
  ASSERT_TRUE(buffer);
  Sound beep(buffer);
  EXPECT_EQ(beep.length(), 0);
  auto channel = beep.play();
  EXPECT_FALSE(channel->playing());
  channel->setSoundTransform(SoundTransform(0.5));
  channel->stop();
  SoundSystem::dispatchCompletions();
  SoundSystem::setBackend(nullptr);
  mixer.reset();
  // The sink is reset only after the mixer is gone, so lines traced during teardown are counted
  // too.
  platform::setTraceSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Sound is off: no audio device"), std::string::npos);
}

}  // namespace
