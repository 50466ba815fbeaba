// The word interpreter: matching, the beep rule, the score, repeats, the colour maps, the
// object and motion commands, exhibition mode and the quit words.

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "lanthorn/Col.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "tests/support/GameHarness.h"

namespace Random = lanthorn::Random;

namespace {

using GameWords = GameHarness;

// One row of the table. The words are typed in order, and the check runs on the game after the
// last one. beeps counts only what the last word produced, because the record is cleared just
// before that word.
struct WordCase {
  std::vector<std::string> words;  // typed in order; the last one is the word under test
  // Takes the game by const reference, but objects live in the static Game::objects, so the checks
  // read that list directly.
  std::function<void(const Game&)> check;
  int beeps;  // beeps of the last word
};

TEST_F(GameWords, TypedWordsAgainstTheResultingState) {
  const std::vector<WordCase> cases = {
      {{"credits"},
       [](const Game& g) {
         // "credits" sets this counter to 120 and leaves the background black. The singular
         // "credit" row below expects the same counter.
         EXPECT_EQ(g.showcredits, 120);
         EXPECT_EQ(g.bgcol, 0);
       },
       1},
      {{"credit"}, [](const Game& g) { EXPECT_EQ(g.showcredits, 120); }, 1},
      {{"colour me red"}, [](const Game& g) { EXPECT_EQ(g.bgcol, 0xA02020); }, 1},
      {{" RED "}, [](const Game& g) { EXPECT_EQ(g.bgcol, 0xA02020); }, 1},
      {{"whiteboard"}, [](const Game& g) { EXPECT_EQ(g.bgcol, 0xFFFFFF); }, 1},
      {{"skyblue"},
       [](const Game& g) {
         // "skyblue" holds both "sky" and "blue", and the blue row wins: the background takes the
         // blue value and no sky gradient is made.
         EXPECT_EQ(g.bgcol, 0x31A2F2);
         EXPECT_TRUE(Game::objects.empty());
       },
       1},
      {{"mirror", "green", "goodbye"},
       [](const Game& g) {
         // "goodbye" must undo the earlier words: mirror off, background back to black and the
         // object list empty.
         EXPECT_FALSE(g.mirror);
         EXPECT_EQ(g.bgcol, 0);
         EXPECT_TRUE(Game::objects.empty());
       },
       1},
      {{"whisky"}, [](const Game&) { EXPECT_EQ(count("gradient"), 1); }, 1},
      {{"go"},
       [](const Game& g) {
         // One typed word on an empty screen gives five objects and a score of seven, the same
         // growth the random test below checks for a screen of at most two objects.
         EXPECT_EQ(Game::objects.size(), 5u);
         EXPECT_EQ(g.score, 7);
       },
       1},
      {{"hi"},
       [](const Game&) {
         // "hi" makes exactly one object, of type "text", whose text is "hello" and whose action
         // is "moving".
         ASSERT_EQ(Game::objects.size(), 1u);
         EXPECT_EQ(Game::objects[0].type, "text");
         EXPECT_EQ(Game::objects[0].text, "hello");
         EXPECT_EQ(Game::objects[0].action, "moving");
       },
       1},
      {{"tri"}, [](const Game&) { EXPECT_EQ(count("triangle"), 1); }, 1},
      {{"boo"}, [](const Game& g) { EXPECT_TRUE(g.spooky); }, 1},
      {{"circle", "yes"}, [](const Game&) { EXPECT_EQ(count("circle"), 2); }, 1},
      {{"circle", "box", "back"}, [](const Game&) { EXPECT_EQ(Game::objects.size(), 1u); }, 1},
      {{"circle", "box", "no"}, [](const Game&) { EXPECT_EQ(Game::objects.size(), 1u); }, 1},
      {{"circle", "up and down"}, [](const Game&) { EXPECT_EQ(Game::objects[0].vy, 2); }, 1},
      {{"circle", "update"}, [](const Game&) { EXPECT_EQ(Game::objects[0].vy, -2); }, 1},
      {{"diamond"},
       [](const Game& g) {
         // One "diamond" turns both mirror and reflect on, and the next row shows a second one
         // turning both off.
         EXPECT_TRUE(g.mirror);
         EXPECT_TRUE(g.reflect);
       },
       1},
      {{"diamond", "diamond"},
       [](const Game& g) {
         EXPECT_FALSE(g.mirror);
         EXPECT_FALSE(g.reflect);
       },
       1},
      {{"mirror", "diamond"},
       [](const Game& g) {
         // With mirror already on and reflect off, "diamond" still ends with both on, so it does
         // not flip each flag on its own.
         EXPECT_TRUE(g.mirror);
         EXPECT_TRUE(g.reflect);
       },
       1},
      {{"spin", "slow", "rotate"}, [](const Game& g) { EXPECT_EQ(g.rotatespeed, 0); }, 1},
      {{"spin"}, [](const Game& g) { EXPECT_EQ(g.rotatespeed, 0.5); }, 1},
      {{"spin", "slow"}, [](const Game& g) { EXPECT_EQ(g.rotatespeed, 0.375); }, 1},
      {{"spin", "fast"}, [](const Game& g) { EXPECT_EQ(g.rotatespeed, 0.75); }, 1},
      {{"skew"},
       [](const Game& g) {
         // "skew" must give a whole number of degrees from 0 to 360, the range the slant row below
         // draws as floor(r * 361).
         EXPECT_GE(g.screenrotation, 0);
         EXPECT_LE(g.screenrotation, 360);
         EXPECT_EQ(g.screenrotation, std::floor(g.screenrotation));
       },
       1},
      {{"music"}, [](const Game& g) { EXPECT_TRUE(g.playmusic); }, 0},
      {{"music", "music"}, [](const Game& g) { EXPECT_FALSE(g.playmusic); }, 0},
      {{"music", "exhibitionmode", "reset"},
       [](const Game& g) {
         // The music flag does not survive "reset", but the exhibition lock does.
         EXPECT_FALSE(g.playmusic);
         EXPECT_TRUE(g.quitdisabled);
       },
       1},
      {{"game"}, [](const Game& g) { EXPECT_TRUE(g.showhighscore); }, 1},
      {{"art"}, [](const Game& g) { EXPECT_TRUE(g.art); }, 1},
      {{"?"}, [](const Game& g) { EXPECT_TRUE(g.showhelp); }, 1},
      {{"exhibitionmode"},
       [](const Game& g) {
         // Turning exhibition mode on also sets the message counter to 90. The repeat test below
         // clears it first so it can see a repeat set it again.
         EXPECT_TRUE(g.quitdisabled);
         EXPECT_EQ(g.quitdisabledmsg, 90);
       },
       1},
      // Rows that come first by containment catch the listed words of later rows.
      {{"white", "darker"}, [](const Game& g) { EXPECT_EQ(g.bgcol, 0xBFBFBF); }, 1},
      {{"black", "brighter"}, [](const Game& g) { EXPECT_EQ(g.bgcol, 0); }, 1},
      {{"restart"}, [](const Game& g) { EXPECT_EQ(g.score, 1); }, 1},
      {{"start"}, [](const Game&) { EXPECT_EQ(Game::objects.size(), 5u); }, 1},
      {{"static"}, [](const Game&) { EXPECT_EQ(count("noise"), 1); }, 1},
      {{"something"}, [](const Game&) { EXPECT_EQ(Game::objects.size(), 5u); }, 1},
      {{"japan"}, [](const Game& g) { EXPECT_EQ(g.score, 2); }, 1},
  };
  // Each row calls SetUp and TearDown itself, so it starts from the state SetUp builds rather than
  // from what the previous row left.
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.words.back());
    SetUp();
    // Every word but the last is typed first. The beep record is cleared only after them, so the
    // count at the end belongs to the last word alone.
    for (std::size_t i = 0; i + 1 < c.words.size(); i++) game->process(c.words[i]);
    beeps.clear();
    game->process(c.words.back());
    c.check(*game);
    EXPECT_EQ(static_cast<int>(beeps.size()), c.beeps);
    // wrongguess is read after all the words of a row, so none of the earlier words may count as a
    // wrong guess either.
    EXPECT_EQ(game->wrongguess, 0);
    TearDown();
  }
}

TEST_F(GameWords, ExactWordsInsideOtherWordsAreWrongGuesses) {
  // Each of these is blank, holds a known word inside a longer one, or adds text after one, and
  // each must be rejected. Nine words stay below the tenth wrong guess, which would show the help
  // line and reset the counter (see HelpLine).
  const std::vector<std::string> wrong = {"going", "tricky", "book", "nothing", "exit now",
                                          "",      "   ",    "this", "eyes"};
  // wrongguess grows by one per word and nothing here resets it, so after the k-th word it must
  // equal k.
  int expected = 0;
  for (const std::string& word : wrong) {
    SCOPED_TRACE("\"" + word + "\"");
    const int score = game->score;
    game->process(word);
    expected++;
    EXPECT_EQ(game->wrongguess, expected);
    // A wrong guess still counts as a call, so the score grows by one.
    EXPECT_EQ(game->score, score + 1);
    EXPECT_TRUE(Game::objects.empty());
    EXPECT_TRUE(beeps.empty());
    EXPECT_TRUE(exits.empty());
  }
  // "eyes" is a wrong guess that is not remembered: the tail's test for "yes" is containment.
  EXPECT_EQ(game->lastcommand, "this");
}

// Worked count: "game" is one call and "stuff" is six (itself and five shapes). "again" repeats
// "stuff" for 1 + 6 = 7, so the total is 1 + 6 + 7 = 14, with ten shapes and one beep per typed
// word. "again" leaves lastcommand at the word it repeated.
TEST_F(GameWords, ScoreCountsEveryCallNestedOnesIncluded) {
  type({"game", "stuff", "again"});
  EXPECT_EQ(game->score, 14);
  EXPECT_EQ(Game::objects.size(), 10u);
  EXPECT_EQ(game->lastcommand, "stuff");
  EXPECT_EQ(beeps.size(), 3u);
}

// "many" is one call plus ten repeats of "circle", so the score is 1 + 1 + 10 = 12, and there are
// 1 + 10 = 11 circles with one beep per typed word.
TEST_F(GameWords, ManyRepeatsTheLastCommandTenTimes) {
  type({"circle", "many"});
  EXPECT_EQ(game->score, 12);
  EXPECT_EQ(count("circle"), 11);
  EXPECT_EQ(Game::objects.size(), 11u);
  EXPECT_EQ(game->lastcommand, "circle");
  EXPECT_EQ(beeps.size(), 2u);
}

TEST_F(GameWords, RandomOnAnAlmostEmptyScreenMakesFiveShapes) {
  // Zero, one and two objects before "random" all count as almost empty. With three, as in the
  // tests below, "random" hands on a drawn word instead.
  for (int before = 0; before <= 2; before++) {
    SCOPED_TRACE(before);
    SetUp();
    for (int i = 0; i < before; i++) game->process("circle");
    const int score = game->score;
    game->process("random");
    // Seven calls and five new shapes, whatever was on screen before.
    EXPECT_EQ(game->score, score + 7);
    EXPECT_EQ(static_cast<int>(Game::objects.size()), before + 5);
    EXPECT_EQ(game->lastcommand, "random");
    TearDown();
  }
}

TEST_F(GameWords, RandomHandsOnTheFirstDrawnWordOutsideTheExcludedOnes) {
  static const std::set<std::string> excluded = {"help", "art",  "game",    "less",  "no",
                                                 "more", "many", "restart", "reset", "bye"};
  std::set<std::string> handed;
  for (int seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE(seed);
    SetUp();
    type({"circle", "box", "tri"});
    // Copying the game does not copy the static object list, so that list is saved on its own for
    // the replay.
    const Game saved = *game;
    const std::vector<Thing> savedobjects = Game::objects;
    // The same seed is set before "random" and again before the replay, so both see the same
    // sequence of draws.
    Random::setseed(seed * 7919);
    game->process("random");
    const std::vector<Thing> result = Game::objects;

    // Replay: the beep's draw, then words drawn until one may be handed on.
    Random::setseed(seed * 7919);
    // The first draw belongs to the beep, so it is consumed before any word is drawn.
    Random::random();
    // Starting from an excluded word forces at least one draw.
    std::string candidate = "help";
    while (excluded.count(candidate) != 0) {
      const double r = Random::random();
      // The index is floor(r * size): with r = 0.25 and a list of eight words this is index 2.
      candidate = saved.wordlist[static_cast<int>(std::floor(r * saved.wordlist.size()))];
    }
    handed.insert(candidate);
    Game replay = saved;
    // The object list goes back to its state before "random" (whose outcome is already kept in
    // result), so the replay starts from the same screen.
    Game::objects = savedobjects;
    replay.process(candidate, false);

    // The score is one higher than the replay's because "random" counts its own call on top of the
    // handed-on one. lastcommand stays "random" rather than the drawn word.
    EXPECT_EQ(game->score, replay.score + 1) << candidate;
    EXPECT_EQ(game->bgcol, replay.bgcol) << candidate;
    EXPECT_EQ(game->lastcommand, "random");
    ASSERT_EQ(result.size(), Game::objects.size()) << candidate;
    for (std::size_t i = 0; i < result.size(); i++) {
      EXPECT_EQ(result[i].type, Game::objects[i].type);
      EXPECT_EQ(result[i].x, Game::objects[i].x);
      EXPECT_EQ(result[i].vx, Game::objects[i].vx);
      EXPECT_EQ(result[i].col, Game::objects[i].col);
    }
    TearDown();
  }
  // Sixty seeds must hand on more than twenty distinct words, so the draw is spread over the list.
  EXPECT_GT(handed.size(), 20u);
}

TEST_F(GameWords, RandomEndsWhenNoWordCanBeHandedOn) {
  // A word list that holds only excluded words: the candidate loop gives up and makes shapes.
  type({"circle", "circle", "circle"});
  // Both words are excluded, so no draw can be handed on and "random" falls back to shapes: 3
  // circles plus 5 shapes makes 8.
  game->wordlist = {"help", "reset"};
  game->process("random");
  EXPECT_EQ(Game::objects.size(), 8u);
  // An empty list also falls back to shapes: 8 plus 5 makes 13.
  game->wordlist.clear();
  game->process("random");
  EXPECT_EQ(Game::objects.size(), 13u);
}

TEST_F(GameWords, RandomWithAStuckGeneratorEnds) {
  type({"circle", "circle", "circle"});
  Random::setseed(0);  // every draw 0 picks "help", an excluded word
  game->process("random");
  // The only requirement is that "random" returns and adds shapes.
  EXPECT_GT(Game::objects.size(), 3u);
}

// Worked numbers: invert takes 0xA0 = 160 to 255 - 160 = 95 = 0x5F, and 0x20 = 32 to 223 = 0xDF.
// dark takes 255 to 191 = 0xBF, and bright then takes 191 to 238 = 0xEE. grey and mono leave the
// background black, and lightening black leaves it at 0.
TEST_F(GameWords, ColourMaps) {
  struct MapCase {
    std::vector<std::string> words;
    int bgcol;
  };
  const std::vector<MapCase> cases = {
      {{"red", "invert"}, 0x5FDFDF},
      {{"white", "dark"}, 0xBFBFBF},
      {{"white", "dark", "bright"}, 0xEEEEEE},
      {{"red", "grey"}, 0x000000},
      {{"red", "mono"}, 0x000000},
      {{"black", "light"}, 0x000000},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.words.back());
    SetUp();
    type(c.words);
    EXPECT_EQ(game->bgcol, c.bgcol);
    TearDown();
  }
}

TEST_F(GameWords, ColourMapsReachEveryObjectsBothColours) {
  // blankobject appends one object, whose two colours are then set by hand.
  game->blankobject();
  Game::objects[0].col = 0xA02020;
  Game::objects[0].col2 = 0x000000;
  game->process("invert");
  EXPECT_EQ(Game::objects[0].col, 0x5FDFDF);
  // col2 0x000000 inverts to 0xFFFFFF, so the maps cover the second colour as well.
  EXPECT_EQ(Game::objects[0].col2, 0xFFFFFF);
  game->process("grey");
  // The background goes to 0 under grey, while object colours take the average of their channels,
  // as worked out on the next line.
  EXPECT_EQ(game->bgcol, 0);
  EXPECT_EQ(Game::objects[0].col, 0xB4B4B4);  // (95 + 223 + 223) / 3 = 180.33
  EXPECT_EQ(Game::objects[0].col2, 0xFFFFFF);
  Game::objects[0].col = lanthorn::Gfx::hsl(300, 1, 0.5);
  game->process("hue");
  // A hue of 300 comes out of "hue" as 0.
  EXPECT_EQ(lanthorn::Gfx::gethue(Game::objects[0].col), 0);
}

// Draw order traced: one draw gives the background hue at 0.3 saturation and lightness. Each
// object then takes two draws in list order at 0.5, and the beep comes last. A draw of 0.5 gives
// hue floor(0.5 * 361) = 180.
TEST_F(GameWords, ColourDrawsTheBackgroundThenEachObjectsTwoColours) {
  type({"circle", "box"});
  Random::setseed(99);
  game->process("colour");
  Random::setseed(99);
  const double bg = Random::random();
  EXPECT_EQ(game->bgcol, lanthorn::Gfx::hsl(std::floor(bg * 361), 0.3, 0.3));
  for (const Thing& thing : Game::objects) {
    const double c1 = Random::random();
    EXPECT_EQ(thing.col, lanthorn::Gfx::hsl(std::floor(c1 * 361), 0.5, 0.5));
    const double c2 = Random::random();
    EXPECT_EQ(thing.col2, lanthorn::Gfx::hsl(std::floor(c2 * 361), 0.5, 0.5));
  }
  // The beep comes after the row.
  const double b = Random::random();
  EXPECT_EQ(beeps.back(), "beep" + std::to_string(static_cast<int>(std::floor(b * 12)) + 1));
}

// Each "less" keeps the first floor(n / 2) objects in their order: 5 becomes 2, 2 becomes 1 and 1
// becomes 0.
TEST_F(GameWords, HalvingKeepsTheFirstHalf) {
  type({"stuff"});
  ASSERT_EQ(Game::objects.size(), 5u);
  const std::vector<Thing> before = Game::objects;
  type({"less"});
  ASSERT_EQ(Game::objects.size(), 2u);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(Game::objects[i].type, before[i].type);
    EXPECT_EQ(Game::objects[i].x, before[i].x);
  }
  type({"less"});
  EXPECT_EQ(Game::objects.size(), 1u);
  type({"less"});
  EXPECT_TRUE(Game::objects.empty());
  // On an empty list "unless" leaves the list empty.
  type({"unless"});
  EXPECT_TRUE(Game::objects.empty());
}

TEST_F(GameWords, ToggledLayers) {
  // noise goes to the front of the list, ahead of the shapes typed before it.
  type({"circle", "box", "noise"});
  ASSERT_EQ(Game::objects.size(), 3u);
  EXPECT_EQ(Game::objects[0].type, "noise");
  // "static" takes the noise layer away again, leaving the circle first.
  type({"static"});
  ASSERT_EQ(Game::objects.size(), 2u);
  EXPECT_EQ(Game::objects[0].type, "circle");

  // A second "gradient" does not stack a second layer, so only one is left.
  type({"gradient", "gradient"});
  EXPECT_EQ(count("gradient"), 1);
  type({"scan"});
  EXPECT_EQ(count("scanline"), 1);
  type({"scan"});
  EXPECT_EQ(count("scanline"), 0);
  type({"pattern"});
  EXPECT_EQ(count("pattern"), 1);
  EXPECT_EQ(count("gradient"), 0);  // the pattern replaced the gradient
  // A background colour word also takes the pattern away.
  type({"red"});
  EXPECT_EQ(count("pattern"), 0);
}

TEST_F(GameWords, SkyRecoloursTheLastGradientInPlace) {
  type({"gradient", "circle"});
  // With a gradient present, "sky" changes its colours without moving it from index 0. The red
  // bounds follow the sky draws traced below: 128 + r * 128 for the first colour and r * 129 for
  // the second.
  game->process("sky");
  ASSERT_EQ(Game::objects.size(), 2u);
  EXPECT_EQ(Game::objects[0].type, "gradient");
  EXPECT_EQ(lanthorn::Gfx::getblue(Game::objects[0].col), 255);
  EXPECT_GE(lanthorn::Gfx::getred(Game::objects[0].col), 128);
  EXPECT_LE(lanthorn::Gfx::getred(Game::objects[0].col2), 128);
  // A later "gradient" takes the old one out and appends a new one at the end, behind the circle.
  game->process("gradient");
  ASSERT_EQ(Game::objects.size(), 2u);
  EXPECT_EQ(Game::objects[0].type, "circle");
  EXPECT_EQ(Game::objects[1].type, "gradient");
}

TEST_F(GameWords, PatternColours) {
  game->process("pattern");
  const Thing& p = Game::objects.at(0);
  // Both pattern colours come from the hue kept in temp, the second 45 degrees on and wrapped at
  // 360, so temp 330 gives 15.
  EXPECT_EQ(p.col, lanthorn::Gfx::hsl(game->temp, 0.4, 0.35));
  EXPECT_EQ(p.col2, lanthorn::Gfx::hsl((game->temp + 45) % 360, 0.4, 0.35));
  // After "blue" the new pattern's first colour is the blue background value, while the second
  // still follows temp.
  type({"blue", "pattern dot"});
  ASSERT_EQ(Game::objects.size(), 1u);
  EXPECT_EQ(Game::objects[0].col, 0x31A2F2);
  EXPECT_EQ(Game::objects[0].col2, lanthorn::Gfx::hsl((game->temp + 45) % 360, 0.4, 0.35));
}

TEST_F(GameWords, HelpLine) {
  // Nine wrong guesses in a row leave the help line hidden.
  for (int i = 0; i < 9; i++) game->process("zzz");
  EXPECT_FALSE(game->showhelp);
  type({"circle", "box"});  // good words do not reset the count
  game->process("zzz");
  // The tenth wrong guess shows the help line, resets wrongguess to 0 and sets helphide to 3.
  EXPECT_TRUE(game->showhelp);
  EXPECT_EQ(game->wrongguess, 0);
  EXPECT_EQ(game->helphide, 3);
  // "stuff" is six calls: the help line hides again.
  game->process("stuff");
  // Six calls are more than the three held in helphide, so the help line hides and helphide ends
  // at 0.
  EXPECT_FALSE(game->showhelp);
  EXPECT_EQ(game->helphide, 0);
  // "help" toggles it for good.
  game->process("help");
  // Shown by the word itself, the help line stays up through five more calls.
  EXPECT_TRUE(game->showhelp);
  for (int i = 0; i < 5; i++) game->process("circle");
  EXPECT_TRUE(game->showhelp);
}

TEST_F(GameWords, AgainAfterAWrongGuessIsAnotherWrongGuess) {
  // "again" repeats the wrong guess, so it is a second wrong guess and lastcommand stays "zzz".
  type({"zzz", "again"});
  EXPECT_EQ(game->wrongguess, 2);
  EXPECT_EQ(game->lastcommand, "zzz");
}

TEST_F(GameWords, ExhibitionModeBlocksTheQuitWords) {
  // While locked, each quit word still counts a call and becomes lastcommand, but gives no beep,
  // no exit and no wrong guess.
  game->process("exhibitionmode");
  beeps.clear();
  for (const std::string word : {"exit", "quit", "logout"}) {
    const int score = game->score;
    game->process(word);
    EXPECT_EQ(game->score, score + 1);
    EXPECT_EQ(game->lastcommand, word);
  }
  EXPECT_TRUE(beeps.empty());
  EXPECT_TRUE(exits.empty());
  EXPECT_EQ(game->wrongguess, 0);

  game->process("exhibitionmode");
  EXPECT_FALSE(game->quitdisabled);
  beeps.clear();
  const int helphide = game->helphide;
  // Case and spaces are ignored here too. The harness records exit code 0 and one beep instead of
  // ending the run.
  game->process(" QUIT ");
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(beeps.size(), 1u);
  // The process has ended: the tail did not run.
  EXPECT_EQ(game->lastcommand, "exhibitionmode");
  EXPECT_EQ(game->helphide, helphide);
}

// Only "exhibitionmode" typed on its own turns the lock over: a repeat of it leaves the mode as
// it is, locked or open, with the rest of the word's effects (score, beep, message, tail).
TEST_F(GameWords, RepeatsOfExhibitionModeLeaveTheLockAsItIs) {
  struct RepeatCase {
    std::string word;
    int calls;  // the repeat and the calls it hands on
  };
  // "again" and "yes" repeat once, so 1 + 1 = 2 calls. "many" and "more" repeat ten times, so 1 +
  // 10 = 11.
  const std::vector<RepeatCase> cases = {{"again", 2}, {"yes", 2}, {"many", 11}, {"more", 11}};
  for (const RepeatCase& c : cases) {
    for (const bool locked : {true, false}) {
      SCOPED_TRACE(c.word + (locked ? " locked" : " open"));
      SetUp();
      // One "exhibitionmode" locks and two open it again, which gives both starting states.
      type(locked ? std::vector<std::string>{"exhibitionmode"}
                  : std::vector<std::string>{"exhibitionmode", "exhibitionmode"});
      ASSERT_EQ(game->quitdisabled, locked);
      beeps.clear();
      // Cleared so the check below can see the repeat set the message again.
      game->quitdisabledmsg = 0;
      const int score = game->score;
      game->process(c.word);
      EXPECT_EQ(game->quitdisabled, locked);
      EXPECT_EQ(game->quitdisabledmsg, 90);
      EXPECT_EQ(game->score, score + c.calls);
      EXPECT_EQ(beeps.size(), 1u);
      // The repeat leaves lastcommand at the repeated word.
      EXPECT_EQ(game->lastcommand, "exhibitionmode");
      if (locked) {
        // Still locked: the quit words do nothing; the word typed again opens it.
        type({"quit", "exit"});
        EXPECT_TRUE(exits.empty());
        game->process("exhibitionmode");
        EXPECT_FALSE(game->quitdisabled);
        game->process("quit");
        EXPECT_EQ(exits, std::vector<int>{0});
      }
      TearDown();
    }
  }
}

// "random" hands on a drawn word as a nested call: a drawn repeat of "exhibitionmode", or the
// word itself drawn, leaves the lock as it is.
TEST_F(GameWords, RandomNeverTurnsTheLockOver) {
  // The same excluded words the replay above uses.
  static const std::set<std::string> excluded = {"help", "art",  "game",    "less",  "no",
                                                 "more", "many", "restart", "reset", "bye"};
  // The first seed under which "random" draws a repeat word: the beep's draw, then words drawn
  // until one may be handed on.
  const std::vector<std::string> wordlist = game->wordlist;
  // Replays "random" under a seed: it consumes the beep's draw, then draws until a word outside
  // the excluded set comes up.
  const auto drawn = [&wordlist](int seed) {
    Random::setseed(seed);
    Random::random();
    std::string candidate = "help";
    while (excluded.count(candidate) != 0) {
      const double r = Random::random();
      candidate = wordlist[static_cast<int>(std::floor(r * wordlist.size()))];
    }
    return candidate;
  };
  int seed = 1;
  while (seed < 10000 && drawn(seed) != "again" && drawn(seed) != "yes") seed++;
  // Without a seed below 10000 that hands on "again" or "yes", nothing after this can run.
  ASSERT_LT(seed, 10000);
  const std::string repeat = drawn(seed);

  // Three shapes make "random" hand on a word rather than make shapes. The lock then goes on, and
  // lastcommand becomes "exhibitionmode", the word the drawn repeat will repeat.
  type({"circle", "box", "tri", "exhibitionmode"});
  beeps.clear();
  game->quitdisabledmsg = 0;
  const int score = game->score;
  Random::setseed(seed);
  game->process("random");
  EXPECT_TRUE(game->quitdisabled) << repeat;
  EXPECT_EQ(game->quitdisabledmsg, 90);
  EXPECT_EQ(game->score, score + 3);  // "random", the drawn repeat, "exhibitionmode"
  EXPECT_EQ(beeps.size(), 1u);
  EXPECT_EQ(game->lastcommand, "random");
  game->process("quit");
  EXPECT_TRUE(exits.empty());

  // A word list that holds "exhibitionmode": drawn, it neither opens the lock nor sets it.
  game->wordlist = {"exhibitionmode"};
  // With three objects on screen, "random" can now only hand on "exhibitionmode", and the lock
  // stays on.
  game->process("random");
  EXPECT_TRUE(game->quitdisabled);
  game->process("exhibitionmode");
  ASSERT_FALSE(game->quitdisabled);
  game->quitdisabledmsg = 0;
  // Once the lock has been opened by the word typed alone, the drawn word does not close it again,
  // though it still sets the message.
  game->process("random");
  EXPECT_FALSE(game->quitdisabled);
  EXPECT_EQ(game->quitdisabledmsg, 90);
}

TEST_F(GameWords, QuitWithoutBeepWhenNested) {
  // "exit" typed while locked only becomes lastcommand. The lock is then opened by setting the
  // flag directly.
  type({"exhibitionmode", "exit"});
  game->quitdisabled = false;
  beeps.clear();
  game->process("again");  // repeats "exit"
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(beeps.size(), 1u);  // the outside "again" only
}

TEST_F(GameWords, AtMostOneBeepPerTypedWordAndOnlyTheTwelveNames) {
  std::set<std::string> names;
  for (int round = 0; round < 3; round++) {
    for (const std::string& word : game->wordlist) {
      // Reset words are skipped inside a round so the object list keeps growing, and one "reset"
      // ends each round of the full list.
      if (word == "reset" || word == "clear" || word == "restart") continue;
      const std::size_t before = beeps.size();
      game->process(word);
      // At most one beep per typed word, however many nested calls it makes.
      EXPECT_LE(beeps.size(), before + 1) << word;
    }
    game->process("reset");
  }
  for (const std::string& name : beeps) names.insert(name);
  for (const std::string& name : names) {
    bool known = false;
    // The only names allowed are beep1 to beep12.
    for (int k = 1; k <= 12; k++) known = known || name == "beep" + std::to_string(k);
    EXPECT_TRUE(known) << name;
  }
}

TEST_F(GameWords, BeepPicksEveryOneOfTheTwelveWithOneDraw) {
  std::set<std::string> names;
  // 600 beeps are enough to hit all twelve names.
  for (int i = 0; i < 600; i++) game->beep();
  names.insert(beeps.begin(), beeps.end());
  EXPECT_EQ(names.size(), 12u);
  EXPECT_EQ(names.count("beep0"), 0u);
  EXPECT_EQ(names.count("beep13"), 0u);
  Random::setseed(123);
  game->beep();
  Random::setseed(123);
  const double draw = Random::random();
  // The name is floor(draw * 12) + 1, so one draw in [0, 1) maps to 1 to 12. A draw of 0.99 gives
  // floor(11.88) + 1 = 12.
  EXPECT_EQ(beeps.back(), "beep" + std::to_string(static_cast<int>(std::floor(draw * 12)) + 1));
}

// The draws of a row, replayed from the same seed, must give the same record.
TEST_F(GameWords, ObjectRowsDrawInTheirOrder) {
  namespace Gfx = lanthorn::Gfx;
  const double W = Gfx::screenwidth;
  const double H = Gfx::screenheight;
  // Hue draw: floor(r * 361) gives 0 to 360, at saturation and lightness 0.5.
  const auto hue = [] {
    const double r = Random::random();
    return Gfx::hsl(std::floor(r * 361), 0.5, 0.5);
  };
  // Beep draw: the same mapping as above, always one draw.
  const auto beepname = [] {
    const double r = Random::random();
    return "beep" + std::to_string(static_cast<int>(std::floor(r * 12)) + 1);
  };

  {
    SCOPED_TRACE("circle and hexagon");
    for (const std::string kind : {"circle", "hexagon"}) {
      SetUp();
      Random::setseed(777);
      game->process(kind);
      // Reset to the same seed, then each expected value is read in the game's draw order, so any
      // change to that order fails here.
      Random::setseed(777);
      const Thing& t = Game::objects.at(0);
      EXPECT_EQ(t.type, kind);
      // Draw order: action, x, y, colour, then radius floor(r * 196) + 5 (5 to 200). A hexagon
      // adds rotation floor(r * 7) - 3 (-3 to 3), and the beep comes last.
      EXPECT_EQ(t.action, Random::pickstring("moving", "falling", "none"));
      EXPECT_EQ(t.x, Random::random() * W);
      EXPECT_EQ(t.y, Random::random() * H);
      EXPECT_EQ(t.col, hue());
      EXPECT_EQ(t.radius, std::floor(Random::random() * 196) + 5);
      if (kind == "hexagon") {
        EXPECT_EQ(t.rotation, std::floor(Random::random() * 7) - 3);
      }
      EXPECT_EQ(beeps.back(), beepname());
      TearDown();
    }
  }
  {
    SCOPED_TRACE("box");
    SetUp();
    Random::setseed(31);
    // "square" makes a box: it bounces and takes two corners and a colour. Its radius is the
    // larger of its two spans.
    game->process("square");
    Random::setseed(31);
    const Thing& t = Game::objects.at(0);
    EXPECT_EQ(t.action, "bounce");
    EXPECT_EQ(t.x, Random::random() * W);
    EXPECT_EQ(t.y, Random::random() * H);
    EXPECT_EQ(t.x2, Random::random() * W);
    EXPECT_EQ(t.y2, Random::random() * H);
    EXPECT_EQ(t.col, hue());
    EXPECT_EQ(t.radius, std::max(std::abs(t.y2 - t.y), std::abs(t.x2 - t.x)));
    EXPECT_EQ(beeps.back(), beepname());
    TearDown();
  }
  {
    SCOPED_TRACE("triangle");
    SetUp();
    Random::setseed(55);
    game->process("triangle");
    Random::setseed(55);
    const Thing& t = Game::objects.at(0);
    EXPECT_EQ(t.action, Random::pickstring("bounce", "none"));
    EXPECT_EQ(t.x, Random::random() * W);
    EXPECT_EQ(t.y, Random::random() * H);
    EXPECT_EQ(t.x2, Random::random() * W);
    EXPECT_EQ(t.y2, Random::random() * H);
    EXPECT_EQ(t.x3, Random::random() * W);
    EXPECT_EQ(t.y3, Random::random() * H);
    EXPECT_EQ(t.col, hue());
    // The triangle's radius is the largest of four spans, and never below 50.
    double r = 50;
    for (double d : {std::abs(t.x - t.x2), std::abs(t.y - t.y2), std::abs(t.x2 - t.x3),
                     std::abs(t.y2 - t.y3)}) {
      r = std::max(r, d);
    }
    EXPECT_EQ(t.radius, r);
    EXPECT_EQ(beeps.back(), beepname());
    TearDown();
  }
  {
    SCOPED_TRACE("line and stripe, both directions");
    std::set<std::string> kinds;
    // Seeds are tried until all four pairings of band direction with "line" and "stripe" appear,
    // within 39 seeds.
    for (int seed = 1; seed < 40 && kinds.size() < 4; seed++) {
      // d is the band's thickness: 2 for a line, 25 for a stripe.
      for (const auto& [word, d] : {std::pair{"line", 2.0}, {"stripe", 25.0}}) {
        SetUp();
        Random::setseed(seed * 100003);
        game->process(word);
        Random::setseed(seed * 100003);
        const Thing& t = Game::objects.at(0);
        kinds.insert(t.type + word);
        EXPECT_EQ(t.action, "none");
        // A first draw below 0.5 gives a horizontal band. Its position, speed and colour follow in
        // that order.
        if (Random::random() < 0.5) {
          EXPECT_EQ(t.type, "xstripe");
          // A horizontal band runs from -halfwidth to W + width, wider than the screen on both
          // sides.
          EXPECT_EQ(t.x, -game->halfwidth);
          EXPECT_EQ(t.y, Random::random() * H);
          EXPECT_EQ(t.x2, W + game->width);
          EXPECT_EQ(t.y2, t.y + d);
          EXPECT_EQ(t.vy, Random::pickint(-2, -1, 1, 2));
          EXPECT_EQ(t.vy2, t.vy);
        } else {
          EXPECT_EQ(t.type, "ystripe");
          EXPECT_EQ(t.x, Random::random() * H);
          EXPECT_EQ(t.y, -game->halfheight);
          EXPECT_EQ(t.x2, t.x + d);
          EXPECT_EQ(t.y2, H + game->height);
          EXPECT_EQ(t.vx, Random::pickint(-2, -1, 1, 2));
          EXPECT_EQ(t.vx2, t.vx);
        }
        EXPECT_EQ(t.col, hue());
        EXPECT_EQ(t.radius, 100);
        EXPECT_EQ(beeps.back(), beepname());
        TearDown();
      }
    }
    EXPECT_EQ(kinds.size(), 4u);
  }
  {
    SCOPED_TRACE("slant beeps before it draws");
    SetUp();
    Random::setseed(8);
    game->process("slant");
    Random::setseed(8);
    // "slant" draws its beep before the rotation, the reverse of the other rows.
    EXPECT_EQ(beeps.back(), beepname());
    EXPECT_EQ(game->screenrotation, std::floor(Random::random() * 361));
    TearDown();
  }
  {
    SCOPED_TRACE("sky draws red before green");
    SetUp();
    Random::setseed(12);
    game->process("sky");
    Random::setseed(12);
    const Thing& t = Game::objects.at(0);
    // Red is drawn before green for each colour, and blue stays 255.
    const double r1 = Random::random();
    const double g1 = Random::random();
    EXPECT_EQ(t.col,
              Gfx::rgb(128 + static_cast<int>(r1 * 128), 128 + static_cast<int>(g1 * 128), 255));
    const double r2 = Random::random();
    const double g2 = Random::random();
    EXPECT_EQ(t.col2, Gfx::rgb(static_cast<int>(r2 * 129), static_cast<int>(g2 * 129), 255));
    TearDown();
  }
  {
    SCOPED_TRACE("move: each speed's size before its sign, then the rotation");
    SetUp();
    type({"circle", "line"});
    Random::setseed(91);
    game->process("move");
    Random::setseed(91);
    // Each speed draws its size t in [1, 3) first and then a sign: r = 0.5 with sign -1 gives -2.
    const auto speed = [] {
      const double t = Random::random() * 2 + 1;
      const int s = Random::pickint(-1, 1);
      return s * t;
    };
    const Thing& c = Game::objects.at(0);
    // The circle's six speeds in order, then rotation floor(r * 4), from 0 to 3.
    for (double v : {c.vx, c.vy, c.vx2, c.vy2, c.vx3, c.vy3}) EXPECT_EQ(v, speed());
    EXPECT_EQ(c.rotation, std::floor(Random::random() * 4));
    const Thing& band = Game::objects.at(1);
    // A band gets one speed, on the axis that crosses it.
    EXPECT_EQ(band.type == "xstripe" ? band.vy : band.vx, speed());
    EXPECT_EQ(beeps.back(), beepname());
    TearDown();
  }
  {
    SCOPED_TRACE("hello, gradient, pattern, and a direction row picked by scroll");
    SetUp();
    Random::setseed(3);
    game->process("hello");
    Random::setseed(3);
    const Thing& h = Game::objects.at(0);
    EXPECT_EQ(h.x, Random::random() * W);
    EXPECT_EQ(h.y, Random::random() * H);
    EXPECT_EQ(h.col, hue());
    EXPECT_EQ(beeps.back(), beepname());

    Random::setseed(4);
    game->process("gradient");
    Random::setseed(4);
    EXPECT_EQ(Game::objects.at(1).col, hue());
    EXPECT_EQ(Game::objects.at(1).col2, hue());

    Random::setseed(5);
    game->process("pattern");
    Random::setseed(5);
    EXPECT_EQ(game->temp, std::floor(Random::random() * 361));

    Random::setseed(7);
    game->process("scroll");
    Random::setseed(7);
    const std::string way = Random::pickstring("up", "down", "left", "right");
    // Each of the four directions sets a speed of 2 on one axis and 0 on the other.
    const double vx = way == "left" ? -2 : way == "right" ? 2 : 0;
    const double vy = way == "up" ? -2 : way == "down" ? 2 : 0;
    for (const Thing& t : Game::objects) {
      EXPECT_EQ(t.vx, vx);
      EXPECT_EQ(t.vy, vy);
      // Every object draws its own rotation, in list order.
      EXPECT_EQ(t.rotation, std::floor(Random::random() * 4));
    }
    EXPECT_EQ(beeps.back(), beepname());
    TearDown();
  }
  {
    SCOPED_TRACE("stuff draws each pick just before its nested call");
    SetUp();
    Random::setseed(5);
    game->process("stuff");
    Random::setseed(5);
    for (int i = 0; i < 5; i++) {
      // Each pick is drawn right before the nested call that uses it.
      const std::string pick = Random::pickstring("circle", "hexagon", "box", "stripe");
      const std::string& kind = Game::objects.at(i).type;
      if (pick == "stripe") {
        EXPECT_TRUE(kind == "xstripe" || kind == "ystripe");
      } else {
        EXPECT_EQ(kind, pick);
      }
      // Skip the draws the nested row made.
      const int draws = pick == "circle" ? 5 : pick == "hexagon" ? 6 : pick == "box" ? 5 : 4;
      // Skip the nested row's draws: circle 5 (action, x, y, colour, radius), hexagon 6 (plus
      // rotation), box 5 (two corners, colour), stripe 4 (direction, position, speed, colour).
      // None includes a beep.
      for (int k = 0; k < draws; k++) Random::random();
    }
    // One beep for the typed word, none for its five nested calls.
    EXPECT_EQ(beeps.size(), 1u);
    TearDown();
  }
}

TEST_F(GameWords, MoveSetsBandsAlongTheirAxisAndEverythingElseBouncing) {
  for (int seed = 1; seed <= 10; seed++) {
    SetUp();
    Random::setseed(seed);
    // The seed is set once, before all five words, so each pass gives a different mix of speeds.
    type({"line", "stripe", "circle", "tri", "move"});
    for (const Thing& t : Game::objects) {
      SCOPED_TRACE(t.type);
      // Bands keep "none" and move only across their axis, at a size from 1 to below 3. Everything
      // else bounces with all six speeds in that range and a rotation from 0 to 3.
      if (t.type == "xstripe") {
        EXPECT_EQ(t.action, "none");
        EXPECT_GE(std::abs(t.vy), 1);
        EXPECT_LT(std::abs(t.vy), 3);
        EXPECT_EQ(t.vy2, t.vy);
        EXPECT_EQ(t.vx, 0);
        EXPECT_EQ(t.vx2, 0);
      } else if (t.type == "ystripe") {
        EXPECT_EQ(t.action, "none");
        EXPECT_GE(std::abs(t.vx), 1);
        EXPECT_LT(std::abs(t.vx), 3);
        EXPECT_EQ(t.vx2, t.vx);
        EXPECT_EQ(t.vy, 0);
      } else {
        EXPECT_EQ(t.action, "bounce");
        for (double v : {t.vx, t.vy, t.vx2, t.vy2, t.vx3, t.vy3}) {
          EXPECT_GE(std::abs(v), 1);
          EXPECT_LT(std::abs(v), 3);
        }
        EXPECT_GE(t.rotation, 0);
        EXPECT_LE(t.rotation, 3);
      }
    }
    TearDown();
  }
}

TEST_F(GameWords, DirectionWordsActOnEveryKind) {
  struct Dir {
    std::string word;
    double vx, vy;
  };
  for (const Dir& d : std::vector<Dir>{
           {"fall", 0, 2}, {"gravity", 0, 2}, {"up", 0, -2}, {"left", -2, 0}, {"right", 2, 0}}) {
    SCOPED_TRACE(d.word);
    SetUp();
    type({"gradient", "line", "circle"});
    // Set to 7 so the check can show the direction words leave vx3 alone.
    Game::objects[2].vx3 = 7;
    game->process(d.word);
    for (const Thing& t : Game::objects) {
      // Every kind falls, the gradient and the band included.
      EXPECT_EQ(t.action, "falling");
      EXPECT_EQ(t.vx, d.vx);
      EXPECT_EQ(t.vy, d.vy);
      EXPECT_EQ(t.vx2, d.vx);
      EXPECT_EQ(t.vy2, d.vy);
    }
    EXPECT_EQ(Game::objects[2].vx3, 7);
    TearDown();
  }
}

TEST_F(GameWords, StopSlowFast) {
  type({"mirror", "bleed", "scream", "spooky", "disco", "shrink", "grow", "spin"});
  game->blankobject();
  Thing& t = Game::objects.back();
  t.vx = 4;
  t.vy = -8;
  t.vx2 = 100;
  t.vy2 = 100;
  t.vx3 = 3;
  t.rotation = 3;
  // Worked numbers for "slow": vx 4 becomes 2 and vy -8 becomes -4. vx2 and vy2 drop from 100 to 1
  // and -2, vx3 is untouched, and rotation 3 becomes 1.
  game->process("slow");
  EXPECT_EQ(Game::objects.back().vx, 2);
  EXPECT_EQ(Game::objects.back().vy, -4);
  EXPECT_EQ(Game::objects.back().vx2, 1);
  EXPECT_EQ(Game::objects.back().vy2, -2);
  EXPECT_EQ(Game::objects.back().vx3, 3);
  EXPECT_EQ(Game::objects.back().rotation, 1);
  // Worked numbers for "fast": vx 2 becomes 4, vx2 1 becomes 8 and rotation 1 becomes 2.
  // rotatespeed is spin's 0.5 times 0.75 for "slow", then times 1.5.
  game->process("fast");
  EXPECT_EQ(Game::objects.back().vx, 4);
  EXPECT_EQ(Game::objects.back().vx2, 8);
  EXPECT_EQ(Game::objects.back().rotation, 2);
  EXPECT_EQ(game->rotatespeed, 0.5 * 0.75 * 1.5);

  for (const auto& [from, to] :
       std::vector<std::pair<double, double>>{{3, 1}, {2, 1}, {1, 0}, {-2, 0}}) {
    Game::objects.back().rotation = from;
    game->process("slower");
    EXPECT_EQ(Game::objects.back().rotation, to) << from;
  }
  Game::objects.back().rotation = -3;
  // "faster" takes rotation -3 to -6, keeping the sign.
  game->process("faster");
  EXPECT_EQ(Game::objects.back().rotation, -6);

  game->process("freeze");
  const Thing& s = Game::objects.back();
  EXPECT_EQ(s.action, "none");
  // "freeze" zeroes every speed and the rotation and sets the action to "none".
  for (double v : {s.vx, s.vy, s.vx2, s.vy2, s.vx3, s.vy3, s.rotation}) EXPECT_EQ(v, 0);
  EXPECT_EQ(game->rotatespeed, 0);
  // "freeze" also clears these five flags, but mirror and bleed stay on.
  EXPECT_FALSE(game->scream || game->shrink || game->grow || game->spooky || game->disco);
  EXPECT_TRUE(game->mirror && game->bleed);
}

TEST_F(GameWords, ShrinkThenGrowPutsBoxesAndTrianglesBack) {
  type({"box", "triangle", "circle"});
  const std::vector<Thing> before = Game::objects;
  type({"shrink"});
  EXPECT_TRUE(game->shrink);
  // "shrink" moves boxes, while circles and the triangle's third x keep their place.
  EXPECT_EQ(Game::objects[2].x, before[2].x);  // circles do not move
  EXPECT_EQ(Game::objects[1].x3, before[1].x3);
  EXPECT_NE(Game::objects[0].x, before[0].x);
  // "zoom" turns grow on and shrink stays on. Together they bring boxes and triangles back to
  // within 1e-9 of where they were.
  type({"zoom"});
  EXPECT_TRUE(game->grow);
  EXPECT_TRUE(game->shrink);
  for (int i = 0; i < 2; i++) {
    EXPECT_NEAR(Game::objects[i].x, before[i].x, 1e-9);
    EXPECT_NEAR(Game::objects[i].y2, before[i].y2, 1e-9);
  }
}

TEST_F(GameWords, FastAndGrowWithoutLimitNeverBreak) {
  type({"box", "triangle", "hexagon", "spin", "move"});
  // "many" repeats "fast" (and then "grow") ten times: enough to overflow every value.
  for (const std::string word : {"fast", "grow"}) {
    game->process(word);
    // 200 "many" calls make 2000 repeats of each word, enough to push values past the largest
    // double.
    for (int i = 0; i < 200; i++) game->process("many");
  }
  bool infinite = false;
  for (const Thing& t : Game::objects) {
    infinite = infinite || std::isinf(t.vx2) || std::isinf(t.rotation) || std::isinf(t.x);
  }
  // At least one speed, rotation or position has reached infinity.
  EXPECT_TRUE(infinite);
  EXPECT_TRUE(std::isinf(game->rotatespeed));
  // Every command still works on those values.
  type({"slow", "shrink", "invert", "less", "go", "scroll", "spin", "stop"});
  // "stop" must still bring every rotation and rotatespeed to 0, even from infinite values.
  for (const Thing& t : Game::objects) EXPECT_EQ(t.rotation, 0);
  EXPECT_EQ(game->rotatespeed, 0);
  // These only have to return.
  type({"fast", "slow"});
}

TEST_F(GameWords, ResetReplacesTheListAndKeepsTheCounters) {
  type(
      {"exhibitionmode", "zzz", "stuff", "mirror", "fill", "art", "game", "spin", "slant", "blue"});
  const int score = game->score;
  // "clear" empties the list and adds one to the score. The wrong guess from "zzz" and the lock
  // survive, while the flags, rotations and background go back to their starting values.
  game->process("clear");
  EXPECT_TRUE(Game::objects.empty());
  EXPECT_EQ(game->score, score + 1);
  EXPECT_EQ(game->wrongguess, 1);
  EXPECT_TRUE(game->quitdisabled);
  EXPECT_FALSE(game->mirror || game->fill || game->art || game->showhighscore);
  EXPECT_EQ(game->rotatespeed, 0);
  EXPECT_EQ(game->screenrotation, 0);
  EXPECT_EQ(game->bgcol, 0);
  EXPECT_EQ(game->lastcommand, "clear");
}

TEST_F(GameWords, NestedResetInsideARepeat) {
  // A repeat of "reset" replaces the list in the nested call; the rows after it carry on.
  type({"stuff"});
  // Set directly so "again" repeats a reset inside a nested call.
  game->lastcommand = "reset";
  game->process("again");
  EXPECT_TRUE(Game::objects.empty());
  type({"stuff"});
  game->lastcommand = "restart";
  // "more" repeats "restart" ten times, and lastcommand stays at the repeated word.
  game->process("more");
  EXPECT_TRUE(Game::objects.empty());
  EXPECT_EQ(game->lastcommand, "restart");
  type({"circle", "circle", "circle"});
  for (int seed = 1; seed <= 200; seed++) {
    Random::setseed(seed);
    game->process("random");
    // Restocks when two or fewer objects are left, so "random" keeps handing on drawn words rather
    // than making shapes.
    if (Game::objects.size() <= 2) type({"stuff"});
  }
  // Passes as long as every one of the 200 calls returns.
  SUCCEED();
}

}  // namespace
