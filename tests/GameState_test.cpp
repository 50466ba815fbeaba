// The game's initial state, the Thing record and the game's helper operations.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Thing.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "tests/support/GameHarness.h"

namespace {

using GameState = GameHarness;

// A fresh game has an empty object list, no effect flags set, `lastcommand` "random", a 384x216
// screen with halves 192 and 108, and line thickness 2.
TEST_F(GameState, AFreshGame) {
  EXPECT_TRUE(Game::objects.empty());
  EXPECT_EQ(game->bgcol, 0);
  EXPECT_EQ(game->lastcommand, "random");
  EXPECT_EQ(game->score, 0);
  EXPECT_FALSE(game->scream || game->bleed || game->shrink || game->grow || game->disco ||
               game->mirror || game->reflect || game->spooky || game->art || game->showhighscore ||
               game->playmusic || game->fill || game->showhelp || game->quitdisabled);
  EXPECT_EQ(game->rotatespeed, 0);
  EXPECT_EQ(game->screenrotation, 0);
  EXPECT_EQ(game->width, 384);
  EXPECT_EQ(game->height, 216);
  EXPECT_EQ(game->halfwidth, 192);
  EXPECT_EQ(game->halfheight, 108);
  EXPECT_EQ(lanthorn::Gfx::get_linethickness(), 2);
}

// With a 385-wide screen the half width rounds down to 192, "screen" is made twice the screen each
// way (770x432), and "buffer" matches the screen.
TEST_F(GameState, OddScreenWidthHalvesDownAndSizesTheImages) {
  setscreen(385, 216);
  Game odd;
  EXPECT_EQ(odd.halfwidth, 192);
  EXPECT_EQ(odd.halfheight, 108);
  EXPECT_EQ(lanthorn::Gfx::imagewidth("screen"), 770);
  EXPECT_EQ(lanthorn::Gfx::imageheight("screen"), 432);
  EXPECT_EQ(lanthorn::Gfx::imagewidth("buffer"), 385);
  EXPECT_EQ(lanthorn::Gfx::imageheight("buffer"), 216);
}

// Checks 90 entries, a few fixed positions, and that no word appears twice, comparing every pair
// (4005 comparisons).
TEST_F(GameState, WordList) {
  ASSERT_EQ(game->wordlist.size(), 90u);
  EXPECT_EQ(game->wordlist[0], "help");
  EXPECT_EQ(game->wordlist[1], "circle");
  EXPECT_EQ(game->wordlist[49], "music");
  EXPECT_EQ(game->wordlist[69], "game");
  EXPECT_EQ(game->wordlist[89], "dot");
  for (std::size_t i = 0; i < game->wordlist.size(); i++) {
    for (std::size_t j = i + 1; j < game->wordlist.size(); j++) {
      EXPECT_NE(game->wordlist[i], game->wordlist[j]);
    }
  }
}

// Entry 0 is black and entries 128 to 255 are white; at the sampled entries 32 and 64 the colour
// uses hue i/3 and lightness i/128.
TEST_F(GameState, FirePalette) {
  ASSERT_EQ(game->firepal.size(), 256u);
  EXPECT_EQ(game->firepal[0], 0x000000);
  for (int i = 128; i < 256; i++) EXPECT_EQ(game->firepal[i], 0xFFFFFF) << i;
  EXPECT_EQ(game->firepal[32], lanthorn::Gfx::hsl(32 / 3.0, 1.0, 0.25));
  EXPECT_EQ(game->firepal[64], lanthorn::Gfx::hsl(64 / 3.0, 1.0, 0.5));
}

// A default `Thing` puts all three points at the centre of the 384x216 screen, is white in both
// colours, and has no motion.
TEST_F(GameState, ANewThing) {
  const Thing t;
  EXPECT_EQ(t.type, "blank");
  EXPECT_EQ(t.action, "none");
  for (double x : {t.x, t.x2, t.x3}) EXPECT_EQ(x, 192);
  for (double y : {t.y, t.y2, t.y3}) EXPECT_EQ(y, 108);
  EXPECT_EQ(t.col, 0xFFFFFF);
  EXPECT_EQ(t.col2, 0xFFFFFF);
  EXPECT_EQ(t.radius, 0);
  EXPECT_EQ(t.para, 0);
  for (double v : {t.vx, t.vy, t.vx2, t.vy2, t.vx3, t.vy3, t.rotation, t.angle}) EXPECT_EQ(v, 0);
  EXPECT_EQ(t.text, "");
}

// Appending sets `z` to the new last index, and `blankobject(false)` inserts at the front with `z`
// 0. Trace: three appends give z 2; a front insert gives z 0 and moves "first" to index 1; a fifth
// object gives z 4.
TEST_F(GameState, BlankObjectAtTheEndOrInFront) {
  for (int i = 0; i < 3; i++) game->blankobject();
  EXPECT_EQ(game->z, 2);
  Game::objects[0].type = "first";
  game->blankobject(false);
  EXPECT_EQ(game->z, 0);
  EXPECT_EQ(Game::objects[0].type, "blank");
  EXPECT_EQ(Game::objects[1].type, "first");
  game->blankobject();
  EXPECT_EQ(game->z, 4);
}

// Starting from circle, pattern, box, circle, gradient, box: the first call removes the gradient
// at 4 and sets z to 4. The second removes the pattern at 1 and sets z to 1. With no gradient or
// pattern left, the third sets z to -1 and removes nothing.
TEST_F(GameState, DestroyGradientRemovesTheLastBackgroundOnly) {
  for (const char* kind : {"circle", "pattern", "box", "circle", "gradient", "box"}) {
    game->blankobject();
    Game::objects.back().type = kind;
  }
  game->destroygradient();
  EXPECT_EQ(game->z, 4);
  ASSERT_EQ(Game::objects.size(), 5u);
  EXPECT_EQ(Game::objects[4].type, "box");
  EXPECT_EQ(Game::objects[1].type, "pattern");
  game->destroygradient();
  EXPECT_EQ(game->z, 1);
  game->destroygradient();
  EXPECT_EQ(game->z, -1);
  EXPECT_EQ(Game::objects.size(), 4u);
}

TEST_F(GameState, Lerpcol) {
  game->lerpr1 = 0;
  game->lerpg1 = 255;
  game->lerpb1 = 10;
  game->lerpr2 = 255;
  game->lerpg2 = 0;
  game->lerpb2 = 20;
  // Each channel is truncated: red 0 + 255 × 0.5 = 127.5 gives 127, and blue 10 + 10 × 0.5 gives
  // 15. `lerpr3` keeps the red result.
  EXPECT_EQ(game->lerpcol(0.5), lanthorn::Gfx::rgb(127, 127, 15));
  EXPECT_EQ(game->lerpr3, 127);
  EXPECT_EQ(game->lerpcol(0), lanthorn::Gfx::rgb(0, 255, 10));
  EXPECT_EQ(game->lerpcol(1), lanthorn::Gfx::rgb(255, 0, 20));
  game->lerpr3 = 7;
  // Values outside 0..1 return the end colours without writing `lerpr3`, which is why it keeps the
  // 7.
  EXPECT_EQ(game->lerpcol(-0.5), lanthorn::Gfx::rgb(0, 255, 10));
  EXPECT_EQ(game->lerpcol(1.5), lanthorn::Gfx::rgb(255, 0, 20));
  EXPECT_EQ(game->lerpr3, 7);
}

TEST_F(GameState, Fireballs) {
  for (int i = 0; i < 200; i++) game->makefireball();
  for (const Thing& t : Game::objects) {
    EXPECT_EQ(t.type, "particle");
    EXPECT_EQ(t.action, "movingfast");
    EXPECT_EQ(t.para, 0);
    EXPECT_GE(t.radius, 40);
    EXPECT_LE(t.radius, 60);
    EXPECT_EQ(static_cast<int>(t.radius) % 2, 0);
  }
  // Four draws in order: x, y, colour, radius.
  lanthorn::Random::setseed(17);
  game->makefireball();
  lanthorn::Random::setseed(17);
  const Thing& t = Game::objects.back();
  EXPECT_EQ(t.x, lanthorn::Gfx::screenwidth * lanthorn::Random::random());
  EXPECT_EQ(t.y, lanthorn::Gfx::screenheight * lanthorn::Random::random());
  EXPECT_EQ(t.col, game->firepal[static_cast<int>(lanthorn::Random::random() * 256)]);
  EXPECT_EQ(t.radius, 40 + 2 * static_cast<int>(lanthorn::Random::random() * 11));
}

TEST_F(GameState, Movement) {
  std::vector<std::string> seen;
  // Sixty picks are enough to expect each of the three outcomes at least once.
  for (int i = 0; i < 60; i++) seen.push_back(game->movement());
  for (const char* word : {"moving", "falling", "none"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), word), seen.end()) << word;
  }
}

TEST_F(GameState, NumberFormatting) {
  struct Case {
    int n;
    const char* text;
  };
  // Commas go only between the last three groups, so 1234567890 gives "1234,567,890"; zero shows
  // as "0", and negatives get no commas.
  for (const Case& c : std::vector<Case>{{999, "999"},
                                         {1000, "1,000"},
                                         {1500, "1,500"},
                                         {1000000, "1,000,000"},
                                         {12345678, "12,345,678"},
                                         {1234567890, "1234,567,890"},
                                         {0, "0"},
                                         {-5000, "-5000"}}) {
    EXPECT_EQ(game->thousand(c.n), c.text) << c.n;
  }
  for (const Case& c : std::vector<Case>{{7, "007"}, {42, "042"}, {123, "123"}}) {
    EXPECT_EQ(game->threedigits(c.n), c.text) << c.n;
  }
  // Below 100 the number is padded to two digits, 100 stays whole, and larger values keep only
  // their last two digits.
  for (const Case& c : std::vector<Case>{{5, "05"}, {100, "100"}, {101, "01"}, {1234, "34"}}) {
    EXPECT_EQ(game->twodigits(c.n), c.text) << c.n;
  }
}

TEST_F(GameState, NumberFormattingBeyond32Bits) {
  struct Case {
    std::int64_t n;
    const char* text;
  };
  // Values past the 32-bit range format the same way, so `thousand` takes a 64-bit argument:
  // 1073741823500 gives "1073741,823,500", and negatives still get no commas.
  for (const Case& c : std::vector<Case>{{2147483647, "2147,483,647"},
                                         {2147483648, "2147,483,648"},
                                         {2500000007, "2500,000,007"},
                                         {1073741823500, "1073741,823,500"},
                                         {-2147483648, "-2147483648"},
                                         {-2147483649, "-2147483649"},
                                         {-1073741824000, "-1073741824000"}}) {
    EXPECT_EQ(game->thousand(c.n), c.text) << c.n;
  }
}

}  // namespace
