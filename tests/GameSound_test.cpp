// The toy's sounds by name, against a recording stand-in for the mixer and the real catalogue:
// the song it loads, starts and stops, and the twelve beeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "lanthorn/Music.h"
#include "platform/Assets.h"
#include "tests/support/GameHarness.h"
#include "tests/support/RecordingMixer.h"
#include "tests/support/SoundState.h"

namespace {

namespace Music = lanthorn::Music;

// Fixture that loads the asset manifest and resets the music state before the game harness starts,
// so each test sees only the song table this setup fills; `mixer` records every voice the code
// plays.
class GameSound : public GameHarness {
 protected:
  // Assets are initialised first and music is reset before `GameHarness::SetUp`, so the song
  // lookups in the tests find this setup's catalogue and nothing left by an earlier test.
  void SetUp() override {
    platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
    testsupport::resetMusic();
    GameHarness::SetUp();
  }
  void TearDown() override {
    GameHarness::TearDown();
    // Music is reset after the harness is torn down, so no current song or channel carries into
    // the next test.
    testsupport::resetMusic();
  }

  // Records each play as a voice with its file name and its streamed and stopped flags; `playsOf`
  // picks out the voices of one file.
  testsupport::RecordingMixer mixer;
};

TEST_F(GameSound, TheSongIsLoadedAndPlayedUnderItsOwnName) {
  // The song must be registered exactly once; its index then selects the entry of `musicchan`,
  // which is non-null only when the file was found.
  ASSERT_EQ(Music::songindex.count("grabthem"), 1u);
  const int index = Music::songindex.at("grabthem");
  ASSERT_TRUE(Music::musicchan.at(std::size_t(index))) << "the song's file was found";
  EXPECT_TRUE(mixer.playsOf("grabthem.ogg").empty());
  type({"music"});
  EXPECT_EQ(Music::currentsong, "grabthem");
  const auto plays = mixer.playsOf("grabthem.ogg");
  ASSERT_EQ(plays.size(), 1u);
  // The song plays streamed, while the beeps checked below play unstreamed.
  EXPECT_TRUE(plays[0].streamed);
  EXPECT_FALSE(plays[0].stopped);
  EXPECT_TRUE(beeps.empty()) << "the music word never beeps";
}

TEST_F(GameSound, TheSongStopsOnMusicAgainAndOnReset) {
  const std::vector<std::vector<std::string>> cases = {{"music", "music"},
                                                       {"music", "reset"},
                                                       {"music", "clear"},
                                                       {"music", "goodbye"},
                                                       {"music", "restart"}};
  for (const auto& words : cases) {
    SCOPED_TRACE(words.back());
    SetUp();
    // Plays from earlier cases are counted first, so the checks below look only at this case's
    // plays.
    const std::size_t before = mixer.playsOf("grabthem.ogg").size();
    type(words);
    EXPECT_EQ(Music::currentsong, "nothing");
    EXPECT_FALSE(game->playmusic);
    const auto plays = mixer.playsOf("grabthem.ogg");
    // The first "music" adds one play, and each stop word adds no new play but marks that play
    // stopped.
    ASSERT_EQ(plays.size(), before + 1);
    EXPECT_TRUE(plays.back().stopped);
    // And it starts again on the next "music".
    type({"music"});
    EXPECT_EQ(Music::currentsong, "grabthem");
    EXPECT_EQ(mixer.playsOf("grabthem.ogg").size(), before + 2);
    EXPECT_FALSE(mixer.playsOf("grabthem.ogg").back().stopped);
    TearDown();
  }
}

TEST_F(GameSound, TheTwelveBeepsAreLoadedUnderTheirNames) {
  for (int k = 1; k <= 12; k++) {
    const std::string name = "beep" + std::to_string(k);
    // Called straight on the class, with no typed word in between.
    Game::defaultplaysound(name);
    ASSERT_FALSE(mixer.voices.empty());
    EXPECT_EQ(mixer.last().file, name + ".ogg");
    EXPECT_FALSE(mixer.last().streamed);
  }
  // Exactly one voice per call, so no other sound was played on the way.
  EXPECT_EQ(mixer.voices.size(), 12u);
}

}  // namespace
