// One step of the toy after another: motion, the picture that reaches the library's screen, the
// overlays and the idle decay, on a headless 384x216 screen with the font "default" of the build
// and a seeded generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "tests/support/Headless.h"
#include "tests/support/StepHarness.h"

namespace {

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;
namespace Random = lanthorn::Random;

constexpr uint32_t kOpaque = 0xFF000000;

using GameStepTest = StepHarness;

// --- Motion ---

TEST_F(GameStepTest, FireParticlesLiveTheirRadiusInStepsAndAreThenRemoved) {
  type({"fire"});
  ASSERT_EQ(count("particle"), 10);
  std::vector<double> radii;
  for (const Thing& t : Game::objects) radii.push_back(t.radius);
  for (int i = 1; i <= 60; i++) {
    step(i % 10 == 0);
    // A particle made with radius R (40 to 60) burns on R - 1 steps and is removed on step R.
    int alive = 0;
    for (double r : radii) alive += r > i ? 1 : 0;
    ASSERT_EQ(count("particle"), alive) << "after step " << i;
    if (i <= 39) {
      ASSERT_EQ(alive, 10);
    }
  }
  EXPECT_EQ(count("particle"), 0);
}

TEST_F(GameStepTest, SpinTurnsThePictureOnceIn720Steps) {
  type({"spin"});
  for (int i = 1; i <= 720; i++) {
    step(i % 50 == 0);
    ASSERT_GE(game->screenrotation, 0);
    ASSERT_LT(game->screenrotation, 360) << "after step " << i;
    if (i == 360) {
      EXPECT_EQ(game->screenrotation, 180);
    }
  }
  EXPECT_EQ(game->screenrotation, 0);
}

TEST_F(GameStepTest, ShrinkThenGrowPutsBoxesBackAndKeepsSizesSteady) {
  type({"box", "box", "triangle", "circle", "stop"});
  Game::objects[3].radius = 100;
  const std::vector<Thing> before = Game::objects;
  type({"shrink", "grow"});
  ASSERT_TRUE(game->shrink && game->grow);
  steps(20);
  ASSERT_EQ(Game::objects.size(), before.size());
  for (std::size_t i = 0; i < before.size(); i++) {
    const Thing& a = before[i];
    const Thing& b = Game::objects[i];
    EXPECT_NEAR(b.x, a.x, 1e-9);
    EXPECT_NEAR(b.y, a.y, 1e-9);
    EXPECT_NEAR(b.x2, a.x2, 1e-9);
    EXPECT_NEAR(b.y2, a.y2, 1e-9);
    EXPECT_EQ(b.x3, a.x3);
    EXPECT_EQ(b.y3, a.y3);
  }
  // One down and one up every step: a size below 249 stays as it is.
  EXPECT_EQ(Game::objects[3].radius, 100);
}

// One object through one step, from the state after its move.
struct MotionCase {
  const char* name;
  Thing thing;
  Thing expected;
};

Thing thing(const char* type, const char* action, double x, double y, double vx, double vy,
            double radius) {
  Thing t;
  t.type = type;
  t.action = action;
  t.x = t.x2 = x;
  t.y = t.y2 = y;
  t.x3 = 100;
  t.y3 = 100;
  t.vx = t.vx2 = vx;
  t.vy = t.vy2 = vy;
  t.radius = radius;
  return t;
}

TEST_F(GameStepTest, MotionAtTheEdges) {
  const MotionCase cases[] = {
      // Turned back at the left edge: -0.5 after the move, then the new speed once more.
      {"bounce", thing("circle", "bounce", 1.5, 50, -2, 0, 10), thing("", "", 1.5, 50, 2, 0, 10)},
      // Carried round just outside the other edge, with the second point.
      {"wrap left", thing("circle", "falling", -19.5, 50, -1, 0, 20),
       thing("", "", -20.5 + kWidth + 40, 50, -1, 0, 20)},
      {"on the edge", thing("circle", "falling", -19, 50, -1, 0, 20),
       thing("", "", -20, 50, -1, 0, 20)},
      {"wrap bottom", thing("box", "falling", 50, kHeight + 10.5, 0, 0, 10),
       thing("", "", 50, kHeight + 10.5 - kHeight - 20, 0, 0, 10)},
      // Bands never wrap along their length.
      {"xstripe", thing("xstripe", "none", -500, 50, 0, 0, 100),
       thing("", "", -500, 50, 0, 0, 100)},
      {"ystripe", thing("ystripe", "none", 50, -500, 0, 0, 100),
       thing("", "", 50, -500, 0, 0, 100)},
  };
  for (const MotionCase& c : cases) {
    Game::objects = {c.thing};
    // The bounce case gets a fresh velocity only when para runs out: keep it from running out.
    Game::objects[0].para = 50;
    step(false);
    const Thing& t = Game::objects[0];
    EXPECT_DOUBLE_EQ(t.x, c.expected.x) << c.name;
    EXPECT_DOUBLE_EQ(t.x2, c.expected.x) << c.name;
    EXPECT_DOUBLE_EQ(t.y, c.expected.y) << c.name;
    EXPECT_DOUBLE_EQ(t.vx, c.expected.vx) << c.name;
    EXPECT_EQ(t.x3, 100) << c.name << ": the third point is never carried round";
  }
}

TEST_F(GameStepTest, NewMovingObjectsGetTheirFirstSpeedsOnTheirFirstStep) {
  Game::objects = {thing("circle", "moving", 100, 100, 0, 0, 10),
                   thing("particle", "movingfast", 100, 100, 0, 0, 50)};
  step(false);
  const Thing& slow = Game::objects[0];
  const Thing& fast = Game::objects[1];
  EXPECT_GE(slow.para, 30);
  EXPECT_LE(slow.para, 90);
  EXPECT_EQ(fast.para, 180);
  for (double v : {slow.vx, slow.vy, slow.vx2, slow.vy2, slow.vx3, slow.vy3}) {
    EXPECT_GE(std::abs(v), 1);
    EXPECT_LT(std::abs(v), 3);
  }
  for (double v : {fast.vx, fast.vy, fast.vx2, fast.vy2, fast.vx3, fast.vy3}) {
    EXPECT_GE(std::abs(v), 5);
    EXPECT_LT(std::abs(v), 8);
  }
}

TEST_F(GameStepTest, TheAngleAdvancesByTheRotationAndStaysWithinATurn) {
  struct Case {
    double angle, rotation, after;
  };
  const Case cases[] = {
      {10, 2, 12},
      {358, 3, 1},
      {2, -5, 357},
      {0, 0, 0},
      {180, -180, 0},
      // Corrected by one turn only, once each way.
      {10, 400, 50},
  };
  for (const Case& c : cases) {
    Thing t = thing("hexagon", "none", 100, 100, 0, 0, 30);
    t.angle = c.angle;
    t.rotation = c.rotation;
    Game::objects = {t};
    step(false);
    EXPECT_DOUBLE_EQ(Game::objects[0].angle, c.after) << c.angle << " + " << c.rotation;
    EXPECT_EQ(Game::objects[0].rotation, c.rotation);
  }
}

TEST_F(GameStepTest, AParticleBarelyMovingIsKickedOffFast) {
  struct Case {
    const char* kind;
    double vx, vy;
    bool kicked;
  };
  const Case cases[] = {
      {"particle", 0, 0, true},   {"particle", 0.9, -0.9, true}, {"particle", 1, 0, false},
      {"particle", 0, -1, false}, {"circle", 0, 0, false},       {"hexagon", 0.5, 0.5, false},
  };
  for (const Case& c : cases) {
    Thing t = thing(c.kind, "none", 100, 100, c.vx, c.vy, 50);
    t.vx2 = t.vy2 = 0.25;
    Game::objects = {t};
    step(false);
    const Thing& after = Game::objects[0];
    if (c.kicked) {
      for (double v : {after.vx, after.vy}) {
        EXPECT_GE(std::abs(v), 5) << c.kind << " " << c.vx << "," << c.vy;
        EXPECT_LT(std::abs(v), 8) << c.kind << " " << c.vx << "," << c.vy;
      }
    } else {
      EXPECT_EQ(after.vx, c.vx) << c.kind << " " << c.vx << "," << c.vy;
      EXPECT_EQ(after.vy, c.vy) << c.kind << " " << c.vx << "," << c.vy;
    }
    EXPECT_EQ(after.vx2, 0.25) << "the kick leaves the other points alone";
    EXPECT_EQ(after.vy2, 0.25);
  }
}

TEST_F(GameStepTest, ShrinkAndGrowStartSizesAfreshAtTheirEnds) {
  struct Case {
    const char* kind;
    bool shrink, grow;
    double radius;
    double low, high;  // the radius after one step lies in low..high
  };
  const Case cases[] = {
      {"circle", true, false, 10, 9, 9},
      {"circle", true, false, 1, 50, 200},
      {"box", true, false, 0.5, 50, 200},
      {"circle", false, true, 10, 11, 11},
      {"hexagon", false, true, 249, 5, 20},
      {"text", false, true, 260, 5, 20},
      {"circle", true, true, 249, 249, 249},
      // Fire particles only burn down.
      {"particle", true, false, 40, 39, 39},
      {"particle", false, true, 40, 39, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.shrink ? " shrinking" : "") + (c.grow ? " growing" : ""));
    std::set<double> sizes;
    for (int i = 0; i < 8; i++) {
      Thing t = thing(c.kind, "none", 100, 100, 1, 1, c.radius);
      Game::objects = {t};
      game->shrink = c.shrink;
      game->grow = c.grow;
      step(false);
      const double r = Game::objects[0].radius;
      EXPECT_GE(r, c.low) << "from " << c.radius;
      EXPECT_LE(r, c.high) << "from " << c.radius;
      EXPECT_EQ(r, std::floor(r)) << "from " << c.radius;
      sizes.insert(r);
    }
    // A fresh size is drawn at random, not a fixed one.
    if (c.high > c.low) {
      EXPECT_GT(sizes.size(), 1u);
    }
  }
}

TEST_F(GameStepTest, GlowClimbsTo64AndFallsBack) {
  game->glow = 63;
  step(false);
  EXPECT_EQ(game->glow, 64);
  EXPECT_EQ(game->glowdir, 1);
  step(false);
  EXPECT_EQ(game->glow, 63);
  steps(63);
  EXPECT_EQ(game->glow, 0);
  EXPECT_EQ(game->glowdir, 0);
}

// --- Drawing ---

// How many numbers the generator gave since it stood at the state from.
int drawssince(int from) {
  const int now = Random::seed;
  Random::setseed(from);
  int n = 0;
  while (Random::seed != now && n < 10000) {
    Random::random();
    n++;
  }
  Random::setseed(now);
  return n;
}

TEST_F(GameStepTest, EveryDrawnCoordinateGetsItsOwnJitterAndNoiseCellsTheirOwnGreyAndAlpha) {
  struct Case {
    const char* kind;
    bool scream;
    double rotation;
    int draws;
  };
  const Case cases[] = {
      // The corner, then the far corner less the corner again: six jitters.
      {"box", true, 0, 6},
      {"xstripe", true, 0, 6},
      {"triangle", true, 0, 6},
      {"circle", true, 0, 2},
      {"hexagon", true, 0, 2},
      {"text", true, 0, 2},
      {"particle", true, 0, 2},
      {"circle", false, 0, 0},
      // Pattern dots are never jittered; scan lines are painted after the composite.
      {"pattern", true, 0, 0},
      {"scanline", true, 0, 0},
      // One row of the gradient for every row of "screen", each row jittered across and down.
      {"gradient", true, 0, 2 * 2 * kHeight},
      // 20 by 12 cells of a grey level and an alpha, 24 by 20 while the picture is turned, and
      // two jitters more a cell while screaming.
      {"noise", false, 0, 240 * 2},
      {"noise", false, 0.5, 480 * 2},
      {"noise", true, 0, 240 * 4},
  };
  for (const Case& c : cases) {
    Thing t = thing(c.kind, "none", 100, 100, 2, 2, 30);
    t.text = "hi";
    Game::objects = {t};
    game->scream = c.scream;
    game->screenrotation = c.rotation;
    const int from = Random::seed;
    step(false);
    EXPECT_EQ(drawssince(from), c.draws) << c.kind << (c.scream ? " screaming" : "");
  }
}

// --- Idle decay ---

TEST_F(GameStepTest, AnIdleToyThinsOutThenResetsOnceASecond) {
  enter("stuff");
  step(false);
  ASSERT_EQ(Game::objects.size(), 5u);
  steps(7260);
  EXPECT_EQ(Game::objects.size(), 5u);
  EXPECT_EQ(game->decaystate, 1);
  const int score = game->score;
  step(false);
  EXPECT_EQ(Game::objects.size(), 2u);
  steps(29);
  EXPECT_EQ(Game::objects.size(), 2u);
  step(false);
  EXPECT_EQ(Game::objects.size(), 1u);
  steps(30);
  EXPECT_EQ(Game::objects.size(), 0u);
  EXPECT_EQ(game->score, score + 3);
  game->mirror = true;
  steps(29);
  EXPECT_EQ(game->score, score + 3);
  EXPECT_TRUE(game->mirror);
  step(false);
  EXPECT_EQ(game->score, score + 4);
  EXPECT_FALSE(game->mirror) << "the thinning hands over \"reset\" once the list is empty";
  steps(30);
  EXPECT_EQ(game->score, score + 5);
  EXPECT_EQ(game->lastcommand, "reset");
  EXPECT_TRUE(beeps.size() == 1u) << "only the typed word beeps";
}

TEST_F(GameStepTest, AnEntryOnTheDueStepPreventsTheThinning) {
  type({"stuff"});
  // Thinning out, with the next thinning due on the coming step.
  game->decaystate = 1;
  game->decay = 1;
  enter("circle");
  step(false);
  EXPECT_EQ(Game::objects.size(), 6u);
  EXPECT_EQ(game->decaystate, 0);
  EXPECT_EQ(game->decay, 0);
  steps(60);
  EXPECT_EQ(Game::objects.size(), 6u);
  EXPECT_EQ(game->decaystate, 0);
  EXPECT_EQ(game->decay, 60);
}

TEST_F(GameStepTest, EnterOnAnEmptyLineIsNoEntry) {
  steps(10);
  enter("");
  step(false);
  EXPECT_EQ(game->decay, 11);
  EXPECT_EQ(game->score, 0);
}

// Words typed faster than the steps (a fast typist, a tool): each one reaches the game, one a
// step, in order, and none takes letters from the next.
TEST_F(GameStepTest, WordsTypedAheadOfTheStepsEachTakeEffect) {
  // Taps the keys before the next step; '\n' is Enter.
  const auto keys = [](const std::string& sequence) {
    for (char c : sequence) {
      const int code = c == '\n' ? 13 : std::toupper(static_cast<unsigned char>(c));
      keydown(code, c == '\n' ? 13 : c);
      keyup(code);
    }
  };
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // the keys given before each step
    // The picture's corner after each step; a step draws before it takes the word.
    std::vector<uint32_t> background;
  };
  constexpr uint32_t kPink = 0xE06F8B, kWhite = 0xFFFFFF, kBlack = 0x000000;
  const Case cases[] = {
      {"two words in one step", {"white\nblack\n", "", ""}, {kPink, kWhite, kBlack}},
      {"the next word begun in the step of the Enter",
       {"whit", "e\nb", "lack\n", ""},
       {kPink, kPink, kWhite, kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    type({"pink"});
    for (size_t i = 0; i < c.steps.size(); i++) {
      keys(c.steps[i]);
      step();
      EXPECT_EQ(pixel(0, 0), c.background[i]) << "step " << i;
    }
    EXPECT_EQ(game->lastcommand, "black");
  }
}

// --- The text state the input line finds, and the cursor's object count ---

TEST_F(GameStepTest, EveryStepLeavesTheTextStateForTheInputLineAndNoImageTransform) {
  type({"hello", "help", "game", "credit", "exhibitionmode"});
  Game::objects[0].x = 10;  // on screen
  // Every effect of the composite on at once: turned, tinted, mirrored four ways, ghosted.
  game->rotatespeed = 0.5;
  game->disco = game->mirror = game->reflect = game->spooky = true;
  for (int i = 0; i < 3; i++) {
    step();
    EXPECT_EQ(Text::currentfont, "default");
    EXPECT_EQ(Text::currentsize, 2);
    EXPECT_EQ(Text::textalign, Text::CENTER);
    EXPECT_EQ(Gfx::imagerotate, 0);
    EXPECT_EQ(Gfx::imagexscale, 1);
    EXPECT_EQ(Gfx::imageyscale, 1);
    EXPECT_EQ(Gfx::imagealphamult, 1);
    EXPECT_EQ(Gfx::imageredmult + Gfx::imagegreenmult + Gfx::imagebluemult, 3) << "no tint";
  }
  EXPECT_EQ(Gfx::drawto, Gfx::backbuffer);
}

TEST_F(GameStepTest, TheInputLineCountsTheGamesObjects) {
  step();
  ASSERT_TRUE(Text::objectcount);
  EXPECT_EQ(Text::objectcount(), 0);
  type({"circle", "box"});
  EXPECT_EQ(Text::objectcount(), 2);
  type({"reset"});
  EXPECT_EQ(Text::objectcount(), 0);
}

// --- Pictures of the composite ---

TEST_F(GameStepTest, BlueFillsTheScreenOutsideTheInputLine) {
  type({"blue"});
  step();
  for (int y = 0; y < kHeight; y++) {
    if (y > 80 && y < 136) continue;  // the input line with its cursor
    for (int x = 0; x < kWidth; x++) ASSERT_EQ(pixel(x, y), 0x31A2F2u) << x << "," << y;
  }
}

TEST_F(GameStepTest, ScanLinesPaintEveryEvenRowInTheBackground) {
  type({"red", "fill", "box", "box", "box", "stop", "scan"});
  step();
  bool oddrowshowsabox = false;
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      if (y % 2 == 0) {
        ASSERT_EQ(pixel(x, y), 0xA02020u) << x << "," << y;
      } else if (pixel(x, y) != 0xA02020u) {
        oddrowshowsabox = true;
      }
    }
  }
  EXPECT_TRUE(oddrowshowsabox);
}

TEST_F(GameStepTest, ArtFramesThePicture) {
  type({"blue", "art"});
  step();
  for (int i = 0; i < 18; i++) {
    EXPECT_EQ(pixel(i, kHeight / 2), 0u);
    EXPECT_EQ(pixel(kWidth - 1 - i, kHeight / 2), 0u);
    EXPECT_EQ(pixel(kWidth / 2, i), 0u);
    EXPECT_EQ(pixel(kWidth / 2, kHeight - 1 - i), 0u);
  }
  // The white line on the frame's inner edge, then the picture.
  const auto whitenear = [](int x0, int y0, int dx, int dy) {
    for (int k = -2; k <= 2; k++) {
      if (pixel(x0 + k * dx, y0 + k * dy) == 0xFFFFFFu) return true;
    }
    return false;
  };
  EXPECT_TRUE(whitenear(20, kHeight / 2, 1, 0));
  EXPECT_TRUE(whitenear(kWidth - 20, kHeight / 2, 1, 0));
  EXPECT_TRUE(whitenear(kWidth / 2, 20, 0, 1));
  EXPECT_TRUE(whitenear(kWidth / 2 - 50, kHeight - 20, 0, 1));
  EXPECT_EQ(pixel(30, kHeight / 2), 0x31A2F2u);
  EXPECT_EQ(pixel(kWidth - 30, 30), 0x31A2F2u);
}

TEST_F(GameStepTest, MirrorMakesTheScreenSymmetricTopToBottom) {
  type({"box", "box", "stop", "mirror"});
  step();
  bool picture = false;
  for (int y = 0; y < kHeight / 2; y++) {
    for (int x = 0; x < kWidth; x++) {
      ASSERT_EQ(pixel(x, y), pixel(x, kHeight - 1 - y)) << x << "," << y;
      picture = picture || pixel(x, y) != 0;
    }
  }
  EXPECT_TRUE(picture);
}

TEST_F(GameStepTest, ReflectMakesTheScreenSymmetricLeftToRight) {
  type({"box", "box", "stop", "reflect"});
  step();
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth / 2; x++)
      ASSERT_EQ(pixel(x, y), pixel(kWidth - 1 - x, y)) << x << "," << y;
  }
}

// Where each screen pixel comes from in the three mirror paths: "screen" is painted with its
// own coordinates and kept (bleed), so every pixel of the library's screen names the point of
// the visible area it shows.
TEST_F(GameStepTest, TheMirrorPathsLayTheRightPartsOfThePictureDown) {
  struct Case {
    const char* name;
    bool mirror;
    bool reflect;
    // screen point, then the visible-area point it shows
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> map;
  };
  const int hw = kWidth / 2, hh = kHeight / 2;
  const Case cases[] = {
      // The picture's middle row on the top and bottom edges, its bottom row along the centre.
      {"mirror",
       true,
       false,
       {{{0, 0}, {0, hh}},
        {{kWidth - 1, kHeight - 1}, {kWidth - 1, hh}},
        {{100, 50}, {100, hh + 50}},
        {{100, hh - 1}, {100, kHeight - 1}},
        {{100, hh}, {100, kHeight - 1}}}},
      // Its middle column on the left and right edges, its right column along the centre.
      {"reflect",
       false,
       true,
       {{{0, 0}, {hw, 0}},
        {{kWidth - 1, kHeight - 1}, {hw, kHeight - 1}},
        {{100, 50}, {hw + 100, 50}},
        {{hw - 1, 50}, {kWidth - 1, 50}},
        {{hw, 50}, {kWidth - 1, 50}}}},
      // Its centre in the four corners, its lower right corner at the screen's centre.
      {"both",
       true,
       true,
       {{{0, 0}, {hw, hh}},
        {{kWidth - 1, 0}, {hw, hh}},
        {{0, kHeight - 1}, {hw, hh}},
        {{kWidth - 1, kHeight - 1}, {hw, hh}},
        {{100, 50}, {hw + 100, hh + 50}},
        {{hw, hh}, {kWidth - 1, kHeight - 1}}}},
  };
  game->bleed = true;
  for (const Case& c : cases) {
    game->mirror = c.mirror;
    game->reflect = c.reflect;
    Gfx::drawtoimage("screen");
    for (int y = 0; y < 2 * kHeight; y++) {
      for (int x = 0; x < 2 * kWidth; x++) Gfx::drawto->setPixel32(x, y, kOpaque | x << 12 | y);
    }
    Gfx::drawtoscreen();
    Gfx::clearscreen();
    game->update();
    for (const auto& [at, shows] : c.map) {
      const uint32_t p = pixel(at.first, at.second);
      EXPECT_EQ(std::make_pair(int(p >> 12) - hw, int(p & 0xFFF) - hh), shows)
          << c.name << " at " << at.first << "," << at.second;
    }
  }
}

TEST_F(GameStepTest, NothingOnCopiesTheVisibleAreaOfTheScreenImage) {
  type({"green", "circle", "hexagon", "box", "stop"});
  step();
  const std::vector<uint32_t> shot = snapshot();
  Gfx::drawtoimage("screen");
  for (int y = 0; y < kHeight; y++) {
    for (int x = 0; x < kWidth; x++) {
      if (y > 80 && y < 136) continue;
      ASSERT_EQ(shot[std::size_t(y * kWidth + x)],
                Gfx::drawto->getPixel32(x + game->halfwidth, y + game->halfheight) & 0xFFFFFF)
          << x << "," << y;
    }
  }
  Gfx::drawtoscreen();
}

TEST_F(GameStepTest, TheHelpLineSuggestsAWordAtTheTopRightOverTheFrame) {
  type({"help", "art"});
  game->helpword = 1;
  game->helpdelay = 1;  // no new word on this step
  step();
  const std::vector<uint32_t> shot = snapshot();
  Text::changesize(1);
  const double len = Text::len("try \"circle\"");
  EXPECT_TRUE(shows(shot, textpixels(kWidth - 10 - len, 5, "try \"circle\"")));
  EXPECT_EQ(game->helpdelay, 0);
  // With the count at 0 the next step picks a word with one draw and waits ten steps more.
  Random::setseed(7);
  const int pick = int(Random::random() * 90);
  Random::setseed(7);
  step();
  EXPECT_EQ(game->helpword, pick);
  EXPECT_EQ(game->helpdelay, 10);
}

TEST_F(GameStepTest, TheScoreLineShowsTheScoreTimes500) {
  type({"game", "stuff", "again"});
  ASSERT_EQ(game->score, 14);
  step();
  const std::vector<uint32_t> shot = snapshot();
  EXPECT_TRUE(shows(shot, textpixels(5, 5, "HIGHSCORE: 7,000")));
  EXPECT_FALSE(shows(shot, textpixels(5, 5, "HIGHSCORE: 7,500")));
}

TEST_F(GameStepTest, TheScoreLineShowsFiguresBeyond32Bits) {
  type({"game"});
  game->score = 5000000;  // 2,500,000,000 shown: more than a 32-bit integer holds
  step();
  const std::vector<uint32_t> shot = snapshot();
  EXPECT_TRUE(shows(shot, textpixels(5, 5, "HIGHSCORE: 2500,000,000")));
}

TEST_F(GameStepTest, TheScoreLineShowsANegativeFigureBeyond32BitsAsItIs) {
  type({"game"});
  game->score = -5000000;  // a count that has wrapped: -2,500,000,000 shown
  step();
  const std::vector<uint32_t> shot = snapshot();
  EXPECT_TRUE(shows(shot, textpixels(5, 5, "HIGHSCORE: -2500000000")));
}

TEST_F(GameStepTest, TheCreditLineShowsFor120StepsClearOfTheExhibitionMessage) {
  type({"credits", "exhibitionmode"});
  step();
  std::vector<uint32_t> shot = snapshot();
  const std::set<std::pair<int, int>> message =
      textpixels(Text::CENTER, kHeight - 12, "exhibition mode enabled");
  ASSERT_TRUE(shows(shot, message));
  // The credit line stands near the top, centred, and names the toy.
  const auto credit = [&shot]() {
    int lit = 0, first = kWidth, last = -1;
    for (int y = 0; y < kHeight / 4; y++) {
      for (int x = 0; x < kWidth; x++) {
        if (shot[std::size_t(y * kWidth + x)] != kOverlay) continue;
        lit++;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return std::make_pair(lit, first + last);
  };
  const auto [lit, ends] = credit();
  EXPECT_GT(lit, 0);
  EXPECT_NEAR(ends, kWidth, 8) << "centred";
  for (const auto& p : message) EXPECT_GE(p.second, kHeight / 2);
  EXPECT_EQ(game->showcredits, 119);
  steps(118, true);
  EXPECT_EQ(game->showcredits, 1);
  step();
  EXPECT_EQ(game->showcredits, 0);
  step();
  shot = snapshot();
  EXPECT_EQ(credit().first, 0);
}

// --- The whole loop ---

// The real start-up and frame loop: keys on the stage, the scene's step, the picture.
TEST(GameStepToyLoop, ATypedWordReachesThePictureThroughTheFrameLoop) {
  Game::objects = std::vector<Thing>{};
  testsupport::Headless app;
  const Game& game = lanthorn::Scene::scenelist.at(0).as<Main>()->game;
  for (char c : std::string("blue")) {
    const int code = std::toupper(static_cast<unsigned char>(c));
    app.keyDown(code, c);
    app.keyUp(code);
  }
  app.keyDown(13, 13);
  app.runFor(100);
  app.keyUp(13);
  app.runFor(100);
  EXPECT_EQ(game.bgcol, 0x31A2F2);
  EXPECT_EQ(game.score, 1);
  const platform::BitmapData& screen = *Gfx::backbuffer;
  for (const auto& [x, y] : {std::pair{0, 0},
                             {screen.width() - 1, 0},
                             {0, screen.height() - 1},
                             {screen.width() - 1, screen.height() - 1}}) {
    EXPECT_EQ(screen.getPixel32(x, y), kOpaque | 0x31A2F2u) << x << "," << y;
  }
  EXPECT_EQ(Text::currentsize, 2);
  EXPECT_EQ(Text::textalign, Text::CENTER);
  Game::objects = std::vector<Thing>{};
}

}  // namespace

namespace {

// A step's shapes are drawn only where its picture shows them: the middle of "screen", or
// nothing in a catch-up step. A step that keeps "screen" (bleed) then starts from them whole:
// "screen", margin and all, ends as it does when every step draws it whole, as it is drawn while
// a mirror effect is on (which changes the picture, not "screen").
TEST_F(GameStepTest, AStepThatKeepsTheScreenFindsTheLastStepsShapesWhole) {
  type({"fill", "stuff", "many", "many", "stripe", "stripe"});
  const Game start = *game;
  const std::vector<Thing> objects = Game::objects;
  const auto screen = [] { return Gfx::images[size_t(Gfx::imageindex.at("screen"))]; };
  for (const bool lastrendered : {true, false}) {
    std::vector<uint32_t> shots[2];
    for (const bool whole : {false, true}) {
      *game = start;
      Game::objects = objects;
      Random::setseed(kSeed);
      game->mirror = whole;
      step();
      step(lastrendered);
      game->bleed = true;
      step();
      const platform::BitmapData& s = *screen();
      shots[whole].assign(s.pixels(), s.pixels() + size_t(s.width()) * size_t(s.height()));
    }
    size_t differ = 0, margin = 0;
    const platform::BitmapData& s = *screen();
    for (size_t i = 0; i < shots[0].size(); ++i) {
      differ += shots[0][i] != shots[1][i];
      const int x = int(i % size_t(s.width())), y = int(i / size_t(s.width()));
      const bool middle = x >= game->halfwidth && x < game->halfwidth + kWidth &&
                          y >= game->halfheight && y < game->halfheight + kHeight;
      margin += !middle && (shots[1][i] & 0xFFFFFF) != uint32_t(game->bgcol);
    }
    EXPECT_EQ(differ, 0u) << (lastrendered ? "after a rendered step" : "after a catch-up step");
    EXPECT_GT(margin, 10000u) << "shapes reach the margin";
  }
}

}  // namespace

namespace {

// A catch-up step's picture is not shown, and nothing of it shows later either: after a catch-up
// step the next picture is the one it is after a step that drew everything, whatever the effects
// (a turned picture through the mirror effects does not cover all of "buffer", which the ghost
// copy of the last picture fills).
TEST_F(GameStepTest, NothingOfACatchUpStepShowsInTheNextPicture) {
  const struct {
    std::vector<std::string> words;
    double turned;
  } cases[] = {{{}, 0},
               {{"mirror"}, 0},
               {{"reflect"}, 0},
               {{"mirror", "reflect"}, 0},
               {{"spooky"}, 0},
               {{"spin"}, 0},
               {{"disco"}, 0},
               {{"mirror", "reflect", "spooky", "spin"}, 290},
               {{"reflect", "spooky", "spin"}, 290},
               {{"mirror", "spooky", "spin"}, 290}};
  type({"white", "stuff", "many", "circle", "many"});
  const Game start = *game;
  const std::vector<Thing> objects = Game::objects;
  for (const auto& c : cases) {
    std::vector<uint32_t> shots[2];
    for (const bool catchup : {false, true}) {
      *game = start;
      Game::objects = objects;
      type(c.words);
      game->screenrotation = c.turned;
      Random::setseed(kSeed);
      frame();
      if (catchup) {
        step(false);
      } else {
        frame();
      }
      frame();
      shots[catchup] = snapshot();
    }
    std::string name;
    for (const std::string& w : c.words) name += w + " ";
    EXPECT_EQ(shots[0], shots[1]) << name << c.turned;
  }
}

}  // namespace

namespace {

// A word typed between two ticks of the real frame loop (each key down and up on the stage,
// Enter last), then the number of steps the tick runs: all but the last are catch-up steps.
struct Tick {
  std::string word;
  int steps = 1;
};

constexpr int kGhostSeed = 4242;

// The library's screen after each tick, and the catch-up steps run (counted by the loop over its
// last second, which the runs here stay within).
struct TickPictures {
  std::vector<std::vector<uint32_t>> pictures;
  int catchups = 0;
};

// The ticks of the toy, started on the monitor with a seeded generator. With `everydrawn`, a tick
// of n steps runs as n ticks of one rendered step each, the word typed before the first, so that
// the same steps take the same words.

TickPictures picturesOfTicks(double monitorwidth, double monitorheight,
                             const std::vector<Tick>& ticks, bool everydrawn) {
  Game::objects = std::vector<Thing>{};
  testsupport::HeadlessOptions options;
  options.monitorWidth = monitorwidth;
  options.monitorHeight = monitorheight;
  testsupport::Headless app(options);
  Random::setseed(kGhostSeed);
  const double rate = app.root()._rate;
  // Half a step left over from the first tick keeps every later reading of the clock well
  // inside its step.
  app.advance(rate * 1.5);
  const auto tick = [&](int steps) { app.advance(rate * steps); };
  TickPictures run;
  for (const Tick& t : ticks) {
    for (char c : t.word) {
      const int code = std::toupper(static_cast<unsigned char>(c));
      app.keyDown(code, c);
      app.keyUp(code);
    }
    if (!t.word.empty()) {
      app.keyDown(13, 13);
      app.keyUp(13);
    }
    if (everydrawn) {
      for (int i = 0; i < t.steps; ++i) tick(1);
    } else {
      tick(t.steps);
    }
    const platform::BitmapData& b = *Gfx::backbuffer;
    run.pictures.emplace_back(b.pixels(), b.pixels() + size_t(b.width()) * size_t(b.height()));
  }
  run.catchups = Gfx::update_fps - Gfx::render_fps;
  Game::objects = std::vector<Thing>{};
  return run;
}

// The ghost copy of the picture grabs the library's screen into "buffer" in every step. In a
// catch-up step that grab must hold that step's picture too: when the ghost is turned off there,
// "buffer" keeps it, and a turned picture through the mirror effects leaves its corners to
// "buffer" on a screen wider than about 2.3:1.
TEST(GameStepToyLoop, AGhostTurnedOffInACatchUpStepLeavesNothingBehind) {
  const std::vector<Tick> ticks = {{"white", 1},  {"fill", 1}, {"stuff", 1}, {"many", 1},
                                   {"spooky", 1}, {"", 1},     {"", 2},      {"", 1},
                                   {"spooky", 2}, {"", 1},     {"slant", 1}, {"mirror", 1},
                                   {"", 1},       {"", 2},     {"", 1},      {"", 1}};
  const struct { double width, height; } monitors[] = {{3440, 1440}, {5120, 1440}};
  for (const auto& m : monitors) {
    const auto caughtup = picturesOfTicks(m.width, m.height, ticks, false);
    const auto drawn = picturesOfTicks(m.width, m.height, ticks, true);
    EXPECT_EQ(caughtup.catchups, 3);
    EXPECT_EQ(drawn.catchups, 0);
    ASSERT_EQ(caughtup.pictures.size(), drawn.pictures.size());
    for (size_t i = 0; i < caughtup.pictures.size(); ++i) {
      const std::vector<uint32_t>& a = caughtup.pictures[i];
      const std::vector<uint32_t>& b = drawn.pictures[i];
      size_t differ = 0;
      for (size_t p = 0; p < a.size(); ++p) differ += a[p] != b[p];
      EXPECT_EQ(differ, 0u) << m.width << "x" << m.height << " after tick " << i << " ("
                            << ticks[i].word << ")";
    }
  }
}

}  // namespace
