/*
 * Checks how platform::Sound plays sounds and how its channels end, with a RecordingMixer as the
 * sound backend. Each play, stop and transform request can be inspected, and each voice's end can
 * be reported by hand. The fixture loads the asset manifest before each test and wraps each mixer
 * load in a shared Sound. The tests cover when a channel completes or goes silent, that a playing
 * channel outlives its owners, that only one streamed song plays at a time, how bad play arguments
 * are corrected, and how Assets caches sounds and reports missing ones.
 */
#include "platform/Sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Trace.h"
#include "tests/support/RecordingMixer.h"
#include "tests/support/SoundState.h"

using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;
using testsupport::RecordingMixer;
namespace SoundSystem = platform::SoundSystem;

using testsupport::countCompletions;

namespace {

// Assets and the manifest are read from the build directory, so the path ends in a slash and file
// names are appended to it.
const std::string kData = QUORLEN_BINARY_DIR "/";

// ---- The channel rules, against the recording stand-in ----------------------------------------

class SoundChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Assets::initializeFrom(kData + "manifest"); }
  // stream asks for a streamed load, which is how OneSongStreamsAtATime tells songs from effects.
  std::shared_ptr<Sound> load(const std::string& file, bool stream = false) {
    return std::make_shared<Sound>(mixer.load(file, stream));
  }
  RecordingMixer mixer;
};

TEST_F(SoundChannelTest, CompletesOnceWhenTheSoundHasPlayedToItsEnd) {
  auto sound = load("a.ogg");
  SoundTransform t(0.5, -0.25);
  auto channel = sound->play(250, 0, &t);
  EXPECT_EQ(mixer.last().startMs, 250);
  EXPECT_EQ(mixer.last().times, 1);
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.5);
  EXPECT_DOUBLE_EQ(mixer.last().transforms.back().pan, -0.25);
  int completions = 0;
  countCompletions(*channel, &completions);
  EXPECT_TRUE(channel->playing());

  // Dispatching before the mixer reports an end must not complete the channel.
  SoundSystem::dispatchCompletions();
  EXPECT_EQ(completions, 0);
  mixer.finish(1);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(channel->playing());
  mixer.finish(1);  // reported again: the channel is over
  EXPECT_EQ(completions, 1);
  // transforms still holds only the one given at play time.
  channel->setSoundTransform(SoundTransform(0.1));  // an ended channel asks nothing of the mixer
  EXPECT_EQ(mixer.last().transforms.size(), 1u);
}

TEST_F(SoundChannelTest, AStoppedChannelNeverCompletes) {
  auto sound = load("a.ogg");
  auto channel = sound->play();
  int completions = 0;
  countCompletions(*channel, &completions);
  // The end is queued before stop, so the later dispatch checks that stop discards ends already on
  // their way.
  mixer.queueFinished(1);  // the end was on its way when the channel was stopped
  channel->stop();
  EXPECT_TRUE(mixer.last().stopped);
  EXPECT_FALSE(channel->playing());
  SoundSystem::dispatchCompletions();
  mixer.finish(1);
  EXPECT_EQ(completions, 0);
  channel->stop();  // a second stop is harmless
}

TEST_F(SoundChannelTest, APlayingChannelLivesOnWithoutOwners) {
  auto sound = load("a.ogg");
  int completions = 0;
  std::weak_ptr<SoundChannel> weak;
  {
    auto channel = sound->play();
    countCompletions(*channel, &completions);
    weak = channel;
  }
  // No shared_ptr is held here, yet the channel stays alive until its end is reported; after that
  // it is released.
  ASSERT_FALSE(weak.expired());
  mixer.finish(1);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(SoundChannelTest, OneSongStreamsAtATime) {
  auto song = load("song.ogg", true);
  auto other = load("other.ogg", true);
  auto effect = load("beep.ogg");
  auto first = song->play();
  auto beep = effect->play();
  auto second = other->play();
  // Voices are numbered in play order: 1 is the first song and 2 is the beep. Starting the second
  // song stops only the first.
  EXPECT_TRUE(mixer.voice(1).stopped);
  EXPECT_FALSE(first->playing());
  EXPECT_FALSE(mixer.voice(2).stopped);  // effects play on
  EXPECT_TRUE(second->playing());
}

TEST_F(SoundChannelTest, PlayArgumentsAreMadeSafe) {
  auto sound = load("a.ogg");
  // A negative start becomes 0 and a loop count of 0 becomes one play; a NaN start also becomes 0.
  sound->play(-40, 0);
  EXPECT_EQ(mixer.last().startMs, 0);
  EXPECT_EQ(mixer.last().times, 1);
  sound->play(std::nan(""), 3);
  EXPECT_EQ(mixer.last().startMs, 0);
  EXPECT_EQ(mixer.last().times, 3);
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 1);
  EXPECT_DOUBLE_EQ(sound->length(), 3000);
}

TEST_F(SoundChannelTest, ChannelsOfAReplacedMixerGoQuiet) {
  auto sound = load("a.ogg");
  int completions = 0;
  auto channel = sound->play();
  countCompletions(*channel, &completions);
  {
    RecordingMixer other;
    // Creating another mixer is enough to end the channel's play.
    EXPECT_FALSE(channel->playing());
    other.queueFinished(1);
    SoundSystem::dispatchCompletions();
  }
  // The other mixer is gone, so the fixture's mixer is installed again before the old voice's end
  // is reported, and that end must still reach no listener.
  platform::SoundSystem::setBackend(&mixer);
  mixer.finish(1);
  EXPECT_EQ(completions, 0);
}

TEST_F(SoundChannelTest, AssetsGiveCachedSoundsAndSongsFromTheCatalogue) {
  auto beep = platform::Assets::getSound("data/sounds/beep3.ogg");
  ASSERT_TRUE(beep);
  EXPECT_FALSE(beep->buffer()->streamed());
  EXPECT_EQ(platform::Assets::getSound("data/sounds/beep3.ogg"), beep);
  auto song = platform::Assets::getMusic("data/music/grabthem.ogg");
  ASSERT_TRUE(song);
  EXPECT_TRUE(song->buffer()->streamed());
  // The second getSound came from the cache, so only the beep and the song were loaded.
  EXPECT_EQ(mixer.loads.size(), 2u);

  std::vector<std::string> lines;
  platform::setTraceSink([&](const std::string& line) { lines.push_back(line); });
  EXPECT_FALSE(platform::Assets::getSound("data/sounds/none.ogg"));
  EXPECT_FALSE(platform::Assets::getMusic("manifest"));
  // The mixer fails to read this file, so getSound returns nothing.
  mixer.unreadable.push_back("beep4.ogg");
  EXPECT_FALSE(platform::Assets::getSound("data/sounds/beep4.ogg"));
  platform::setTraceSink({});
  // Only two of the three failed lookups leave a trace line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("There is no sound asset with the id \"data/sounds/none.ogg\""),
            std::string::npos);
}

}  // namespace
