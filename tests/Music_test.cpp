#include "lanthorn/Music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "platform/DisplayObject.h"
#include "platform/Trace.h"
#include "tests/support/RecordingMixer.h"
#include "tests/support/SoundState.h"

namespace Music = lanthorn::Music;
using testsupport::RecordingMixer;

using testsupport::resetMusic;

namespace {

// The library's sound module against a recording stand-in for the mixer, with the real
// catalogue (beep1 to beep12 and the song grabthem).
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
    resetMusic();
  }
  void TearDown() override {
    resetMusic();
    platform::setTraceSink({});
  }

  // Loads the song at the given length in milliseconds.
  void loadsong(double lengthMs, double level = 1) {
    mixer.lengths["grabthem.ogg"] = lengthMs;
    Music::loadsong("grabthem", level);
  }

  RecordingMixer mixer;
};

TEST_F(MusicTest, RegistriesMapNamesToTheirIndexAndKeepOldEntries) {
  Music::loadsound("beep1");
  Music::loadsound("beep2", 0.25);
  Music::loadsound("beep1", 0.5);  // again: the name moves to the new entry
  Music::loadsong("grabthem");

  EXPECT_EQ(Music::numeffects, 3);
  EXPECT_EQ(Music::effectindex.at("beep1"), 2);
  EXPECT_EQ(Music::effectindex.at("beep2"), 1);
  EXPECT_EQ(Music::volumelevels, (std::vector<double>{1, 0.25, 0.5}));
  ASSERT_EQ(Music::efchan.size(), 3u);
  EXPECT_TRUE(Music::efchan[0]);
  EXPECT_FALSE(Music::efchan[0]->buffer()->streamed());
  EXPECT_EQ(Music::numsongs, 1);
  EXPECT_EQ(Music::songindex.at("grabthem"), 0);
  ASSERT_EQ(Music::musicchan.size(), 1u);
  EXPECT_TRUE(Music::musicchan[0]->buffer()->streamed());
  EXPECT_EQ(mixer.loads.back(), platform::Assets::getPath("data/music/grabthem.ogg"));
}

TEST_F(MusicTest, MissingAssetStillRegistersAnEmptyEntryWithATraceLine) {
  std::vector<std::string> lines;
  platform::setTraceSink([&](const std::string& line) { lines.push_back(line); });
  Music::loadsound("nosuch", 0.7);
  Music::loadsong("nosong");
  EXPECT_EQ(Music::effectindex.at("nosuch"), 0);
  EXPECT_EQ(Music::numeffects, 1);
  EXPECT_EQ(Music::volumelevels, (std::vector<double>{0.7}));
  ASSERT_EQ(Music::efchan.size(), 1u);
  EXPECT_FALSE(Music::efchan[0]);
  EXPECT_EQ(Music::numsongs, 1);
  EXPECT_FALSE(Music::musicchan.at(0));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("data/sounds/nosuch.ogg"), std::string::npos);
  EXPECT_NE(lines[1].find("data/music/nosong.ogg"), std::string::npos);
}

TEST_F(MusicTest, PlayingTheCurrentSongAgainDoesNothing) {
  loadsong(3000);
  Music::play("grabthem");
  Music::play("grabthem", 7);
  EXPECT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(Music::currentsong, "grabthem");
  EXPECT_FALSE(mixer.last().stopped);
}

TEST_F(MusicTest, ThreeSecondSongAtTimeFiveStartsAt2000AndRestartsFromZeroWhenItEnds) {
  loadsong(3000);
  Music::play("grabthem", 5);
  ASSERT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(mixer.voice(1).startMs, 2000);
  EXPECT_EQ(mixer.voice(1).times, 1);
  EXPECT_TRUE(mixer.voice(1).streamed);

  mixer.finish(1);
  ASSERT_EQ(mixer.voices.size(), 2u);
  EXPECT_EQ(mixer.voice(2).startMs, 0);
  EXPECT_EQ(Music::currentsong, "grabthem");

  mixer.finish(2);  // and again: the loop listener went on the new channel
  ASSERT_EQ(mixer.voices.size(), 3u);
  EXPECT_EQ(mixer.voice(3).startMs, 0);
  EXPECT_EQ(Music::musicchannel->hasEventListener("soundComplete"), true);
}

TEST_F(MusicTest, StartTimeIsWrappedByTheSongLength) {
  struct Case {
    int time;
    double length;
    double startMs;
  };
  const Case cases[] = {
      {0, 3000, 0},
      {2, 3000, 2000},
      {3, 3000, 0},
      {7, 2500, 2000},
      {1, 1500.5, 1000},
      {2, 1500.5, 499.5},
      {-1, 3000, 0},       // a negative remainder starts at the
                           // beginning
      {2147484, 3000, 0},  // the milliseconds wrap to a negative 32-bit product
      {5, 0, 0},           // no length known: from the beginning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("time " + std::to_string(c.time) + " length " + std::to_string(c.length));
    resetMusic();
    RecordingMixer fresh;  // a new mixer, so that the song is loaded again at its length
    fresh.lengths["grabthem.ogg"] = c.length;
    Music::loadsong("grabthem");
    Music::play("grabthem", c.time);
    ASSERT_EQ(fresh.voices.size(), 1u);
    EXPECT_DOUBLE_EQ(fresh.last().startMs, c.startMs);
  }
  platform::SoundSystem::setBackend(&mixer);
}

TEST_F(MusicTest, AStoppedSongNeverLoops) {
  loadsong(3000);
  Music::play("grabthem");
  Music::stop();
  EXPECT_TRUE(mixer.voice(1).stopped);
  EXPECT_EQ(Music::currentsong, "nothing");

  mixer.finish(1);  // a completion the mixer had already queued
  EXPECT_EQ(mixer.voices.size(), 1u);

  // Even delivered straight to the stopped channel after the song was started again, the old
  // completion does not start anything.
  auto stopped = Music::musicchannel;
  Music::play("grabthem");
  ASSERT_EQ(mixer.voices.size(), 2u);
  platform::Event late("soundComplete");
  stopped->dispatchEvent(late);
  EXPECT_EQ(mixer.voices.size(), 2u);
  EXPECT_FALSE(mixer.voice(2).stopped);
}

TEST_F(MusicTest, ACompletionOfAReplacedSongIsIgnored) {
  loadsong(3000);
  Music::play("grabthem");
  auto first = Music::musicchannel;
  Music::play("nothing");
  EXPECT_TRUE(mixer.voice(1).stopped);
  EXPECT_FALSE(first->hasEventListener("soundComplete"));
  Music::play("grabthem");
  ASSERT_EQ(mixer.voices.size(), 2u);

  platform::Event stale("soundComplete");
  Music::loopmusic(stale);  // not from any channel
  first->dispatchEvent(stale);
  EXPECT_EQ(mixer.voices.size(), 2u);
}

TEST_F(MusicTest, PlayingNothingStopsTheSongAndThenChangesNothing) {
  loadsong(3000);
  Music::play("grabthem");
  Music::play("nothing");
  EXPECT_TRUE(mixer.voice(1).stopped);
  EXPECT_EQ(Music::currentsong, "nothing");
  Music::play("nothing");
  EXPECT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(Music::currentsong, "nothing");
}

TEST_F(MusicTest, SongVolumeIsItsLevelTimesTheMasterVolume) {
  loadsong(3000, 0.8);
  Music::globalsound = 0.5;
  Music::play("grabthem");
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.4);
  EXPECT_DOUBLE_EQ(mixer.last().transforms.back().pan, 0);
  EXPECT_DOUBLE_EQ(Music::musicchannel->soundTransform().volume, 0.4);

  Music::globalsound = 0.25;
  Music::updateallvolumes();
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.2);

  mixer.finish(1);  // the restarted song keeps the rule
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.2);
}

// Every voice starts at its volume: a volume set only after the start would let the mixer play
// the first milliseconds louder.
TEST_F(MusicTest, EveryVoiceStartsAtItsVolume) {
  struct Case {
    const char* name;
    double level, master;
    bool song;
  };
  const Case cases[] = {
      {"quiet effect", 0.25, 1, false},           {"effect while muted", 1, 0, false},
      {"effect at half master", 0.8, 0.5, false}, {"quiet song", 0.3, 1, true},
      {"song while muted", 0.8, 0, true},         {"song at half master", 0.8, 0.5, true},
  };
  for (const Case& c : cases) {
    resetMusic();
    const std::size_t first = mixer.voices.size();
    Music::loadsound("beep1", c.level);
    Music::loadsong("grabthem", c.level);
    Music::globalsound = c.master;
    if (c.song) {
      Music::play("grabthem");
      mixer.finish(mixer.last().id);  // the restart after the end too
    } else {
      Music::playsound("beep1");
      Music::playsound("beep1");
    }
    ASSERT_EQ(mixer.voices.size(), first + 2) << c.name;
    for (std::size_t n = first; n < mixer.voices.size(); n++) {
      const RecordingMixer::Voice& v = mixer.voices[n];
      EXPECT_DOUBLE_EQ(v.transforms.front().volume, c.level * c.master) << c.name;
      EXPECT_DOUBLE_EQ(v.transforms.front().pan, 0) << c.name;
      EXPECT_DOUBLE_EQ(v.volume(), c.level * c.master) << c.name;
    }
  }
}

TEST_F(MusicTest, SeventeenthEffectReusesSlotZeroWhileTheFirstPlaysOn) {
  for (int i = 1; i <= 12; i++) Music::loadsound("beep" + std::to_string(i));
  std::weak_ptr<platform::SoundChannel> first;
  for (int n = 0; n < 17; n++) {
    EXPECT_EQ(Music::currentefchan, n % 16);
    Music::playsound("beep" + std::to_string(n % 12 + 1));
    if (n == 0) first = Music::efchannel[0];
  }
  EXPECT_EQ(Music::efchannel.size(), 16u);
  EXPECT_EQ(Music::currentefchan, 1);
  ASSERT_EQ(mixer.voices.size(), 17u);
  EXPECT_EQ(mixer.voice(17).file, "beep5.ogg");
  EXPECT_NE(Music::efchannel[0], first.lock());

  // The first effect, in no slot any more, plays on until its end.
  EXPECT_FALSE(mixer.voice(1).stopped);
  ASSERT_FALSE(first.expired());
  EXPECT_TRUE(first.lock()->playing());
  mixer.finish(1);
  EXPECT_TRUE(first.expired());
}

TEST_F(MusicTest, EffectPlaysAtItsOffsetAndLevelTimesTheMasterVolume) {
  Music::loadsound("beep1", 0.5);
  Music::loadsound("beep2", 0.8);
  Music::globalsound = 0.5;
  Music::playsound("beep2", 120);
  EXPECT_EQ(mixer.last().file, "beep2.ogg");
  EXPECT_EQ(mixer.last().startMs, 120);
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.4);
  ASSERT_TRUE(Music::temptransform);
  EXPECT_DOUBLE_EQ(Music::temptransform->volume, 0.4);

  Music::playsound("unknown");  // not registered: effect 0 at effect 0's level
  EXPECT_EQ(mixer.last().file, "beep1.ogg");
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.25);
}

TEST_F(MusicTest, StopsoundSilencesOnlyTheSlotsThatWereUsed) {
  Music::loadsound("beep1");
  for (int n = 0; n < 3; n++) Music::playsound("beep1");
  Music::stopsound();
  ASSERT_EQ(Music::efchannel.size(), 3u);
  for (int v = 1; v <= 3; v++) {
    EXPECT_DOUBLE_EQ(mixer.voice(v).volume(), 0);
    EXPECT_FALSE(mixer.voice(v).stopped);  // they play on, silently
  }
  EXPECT_DOUBLE_EQ(Music::temptransform->volume, 0);
}

TEST_F(MusicTest, FadeoutThen31StepsLeavesNothing) {
  loadsong(3000, 0.5);
  Music::play("grabthem");
  Music::fadeout();
  EXPECT_EQ(Music::musicfade, 31);
  for (int step = 1; step <= 30; step++) {
    Music::processmusic();
    if (step == 10) Music::fadeout();  // a running fade-out is left alone
    ASSERT_EQ(Music::currentsong, "grabthem");
    // The fade ignores the song's own level.
    EXPECT_DOUBLE_EQ(mixer.last().volume(), (31 - step) / 30.0) << "step " << step;
  }
  EXPECT_FALSE(mixer.last().stopped);
  Music::processmusic();
  EXPECT_EQ(Music::currentsong, "nothing");
  EXPECT_TRUE(mixer.last().stopped);
  EXPECT_EQ(Music::musicfade, 0);
  Music::processmusic();  // nothing more happens
  EXPECT_EQ(mixer.voices.size(), 1u);
}

TEST_F(MusicTest, FadeInRampsTheSongUpToTheMasterVolume) {
  loadsong(3000);
  Music::play("grabthem");
  Music::globalsound = 0.5;
  Music::musicfadein = 60;
  for (int step = 1; step < 60; step++) {
    Music::processmusic();
    EXPECT_DOUBLE_EQ(mixer.last().volume(), step / 60.0 * 0.5) << "step " << step;
  }
  Music::processmusic();
  EXPECT_DOUBLE_EQ(mixer.last().volume(), 0.5);
  EXPECT_EQ(Music::musicfadein, 0);
}

// Missing assets, or nothing started yet: every operation is quiet and nothing fails.
TEST_F(MusicTest, EmptyEntriesAndNoSongDoNothing) {
  Music::stop();
  Music::fadeout();
  for (int i = 0; i < 31; i++) Music::processmusic();
  Music::musicfadein = 3;
  for (int i = 0; i < 3; i++) Music::processmusicfadein();
  Music::updateallvolumes();
  Music::playsound("beep1");  // nothing registered at all
  Music::play("grabthem");
  Music::stopsound();
  EXPECT_TRUE(mixer.voices.empty());
  EXPECT_EQ(Music::currentefchan, 0);

  resetMusic();
  Music::loadsong("missing");
  Music::loadsound("missing");
  Music::play("missing", 4);
  EXPECT_EQ(Music::currentsong, "missing");
  EXPECT_FALSE(Music::musicchannel);
  Music::play("missing");
  Music::updateallvolumes();
  Music::playsound("missing");
  Music::fadeout();
  for (int i = 0; i < 31; i++) Music::processmusic();
  EXPECT_EQ(Music::currentsong, "nothing");
  EXPECT_TRUE(mixer.voices.empty());
  EXPECT_TRUE(Music::efchannel.empty());

  // A missing song that replaces a playing one still stops it.
  loadsong(3000);
  Music::play("grabthem");
  Music::play("missing");
  EXPECT_TRUE(mixer.last().stopped);
  Music::stop();
  EXPECT_EQ(Music::currentsong, "nothing");
}

TEST_F(MusicTest, InitResetsCountersButNotTables) {
  Music::loadsound("beep1");
  Music::loadsong("grabthem");
  Music::globalsound = 0.3;
  Music::muted = true;
  Music::musicfade = 4;
  Music::musicfadein = 9;
  Music::mutebutton = 2;
  Music::currentefchan = 5;
  Music::numplays = 3;
  Music::usingtickertext = true;
  Music::init();
  EXPECT_EQ(Music::numeffects, 0);
  EXPECT_EQ(Music::numsongs, 0);
  EXPECT_EQ(Music::currentsong, "nothing");
  EXPECT_EQ(Music::currentefchan, 0);
  EXPECT_EQ(Music::globalsound, 1);
  EXPECT_FALSE(Music::muted);
  EXPECT_EQ(Music::musicfade, 0);
  EXPECT_EQ(Music::numplays, 0);
  EXPECT_FALSE(Music::usingtickertext);
  EXPECT_EQ(Music::musicfadein, 9);
  EXPECT_EQ(Music::mutebutton, 2);
  EXPECT_EQ(Music::efchan.size(), 1u);
  EXPECT_EQ(Music::effectindex.size(), 1u);
}

// The M-key mute, one frame-loop step at a time: key events arrive, the keyboard advances,
// then the mute runs.
class MusicMuteTest : public MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    lanthorn::Input::init(&stage);
    loadsong(3000, 0.8);
    Music::play("grabthem");
  }
  void TearDown() override {
    lanthorn::Input::unload(&stage);
    lanthorn::Input::resetKeys();
    lanthorn::Text::input_show = false;
    MusicTest::TearDown();
  }
  // One step; key is "down", "up" or "" for no event.
  void step(const std::string& key = "") {
    if (!key.empty()) {
      platform::KeyboardEvent event(key == "down" ? "keyDown" : "keyUp");
      event.keyCode = 77;  // M
      event.charCode = key == "down" ? 'm' : 0;
      stage.dispatchEvent(event);
    }
    lanthorn::Input::update();
    Music::processmute();
  }
  double songvolume() { return mixer.last().volume(); }

  platform::Stage stage;
};

TEST_F(MusicMuteTest, MMutesAtOnceAndUnmutesWithARampAfterTwoStepsUp) {
  step("down");
  EXPECT_TRUE(Music::muted);
  EXPECT_EQ(Music::globalsound, 0);
  EXPECT_EQ(songvolume(), 0);
  step();  // held: the debounce waits
  EXPECT_EQ(Music::mutebutton, 2);
  step("up");
  EXPECT_EQ(Music::mutebutton, 1);
  step("down");  // too soon: ignored
  EXPECT_TRUE(Music::muted);
  step("up");
  EXPECT_EQ(Music::mutebutton, 0);

  step("down");  // unmutes: the master volume rises 0.05 a call and reaches 1 on the 20th
  EXPECT_FALSE(Music::muted);
  EXPECT_DOUBLE_EQ(Music::globalsound, 0.05);
  EXPECT_DOUBLE_EQ(songvolume(), 0.8 * 0.05);
  for (int call = 2; call <= 19; call++) {
    step(call == 2 ? "up" : "");
    EXPECT_LT(Music::globalsound, 1) << call;
  }
  step();
  EXPECT_EQ(Music::globalsound, 1);
  EXPECT_DOUBLE_EQ(songvolume(), 0.8);
  const std::size_t sets = mixer.last().transforms.size();
  step();  // at full volume nothing changes
  EXPECT_EQ(mixer.last().transforms.size(), sets);
}

TEST_F(MusicMuteTest, WhileTheInputLineShowsMChangesNothingButTheRampGoesOn) {
  step("down");
  step("up");
  step();
  step("down");  // unmute: the ramp starts
  step("up");
  ASSERT_DOUBLE_EQ(Music::globalsound, 0.1);
  lanthorn::Text::input_show = true;
  step("down");
  EXPECT_FALSE(Music::muted);
  EXPECT_DOUBLE_EQ(Music::globalsound, 0.15);
  step("up");
  EXPECT_DOUBLE_EQ(Music::globalsound, 0.2);
}

TEST_F(MusicMuteTest, AMuteDuringTheRampLeavesTheVolumeWhereItIs) {
  step("down");
  step("up");
  step();
  step("down");
  step("up");
  step();
  ASSERT_DOUBLE_EQ(Music::globalsound, 0.15);
  step("down");  // muted again, but the volume is not exactly 1: it stays
  EXPECT_TRUE(Music::muted);
  EXPECT_DOUBLE_EQ(Music::globalsound, 0.15);
}

}  // namespace
