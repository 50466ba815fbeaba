// What the objects look like on the screen: each kind, filled and outlined, with its colours,
// sizes and angle, probed well inside or well outside the shapes so that the anti-aliasing of
// their edges does not matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Game.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "tests/support/StepHarness.h"

namespace {

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;

using GameDrawing = StepHarness;

constexpr uint32_t kBackground = 0x203040;
constexpr int kColour = 0xE04020;

int channel(uint32_t c, int shift) {
  return int(c >> shift & 0xFF);
}

// The colour laid with the alpha over the background, as the alpha blend gives it.
uint32_t over(uint32_t background, uint32_t colour, double alpha) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double v = channel(background, shift) * (1 - alpha) + channel(colour, shift) * alpha;
    out |= uint32_t(std::lround(v)) << shift;
  }
  return out;
}

// The largest difference of one channel.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
  return d;
}

// A still object of the kind: no speed, no action, all three points at (x, y).
Thing still(const char* kind, double x, double y, double radius, int col = kColour) {
  Thing t;
  t.type = kind;
  t.x = t.x2 = t.x3 = x;
  t.y = t.y2 = t.y3 = y;
  t.radius = radius;
  t.col = col;
  return t;
}

Thing hexagon(double angle, double radius) {
  Thing t = still("hexagon", 150, 100, radius);
  t.angle = angle;
  return t;
}

Thing box() {
  Thing t = still("box", 50, 40, 0);
  t.x2 = 150;
  t.y2 = 120;
  return t;
}

Thing triangle() {
  Thing t = still("triangle", 50, 150, 0);
  t.x2 = 250;
  t.y2 = 150;
  t.x3 = 150;
  t.y3 = 30;
  return t;
}

Thing band(const char* kind) {
  Thing t = still(kind, 0, 0, 100);
  if (std::string(kind) == "xstripe") {
    t.x = -192;
    t.x2 = 384 + 384;
    t.y = 100;
    t.y2 = 125;
  } else {
    t.x = 100;
    t.x2 = 125;
    t.y = -108;
    t.y2 = 216 + 216;
  }
  return t;
}

// A particle that stays at (100, 100) through the step's move: its speed of 1 is too fast for
// the kick and moves it there from (99, 99).
Thing particle(double radius) {
  Thing t = still("particle", 99, 99, radius);
  t.vx = t.vy = 1;
  return t;
}

// One probe: the pixel at (x, y) shows colour laid over the background with alpha (alpha 0:
// the background). A near probe is met by any pixel within 2 of (x, y): for outlines, 2 pixels
// thick, whose edges are blended.
struct Probe {
  int x;
  int y;
  uint32_t colour;
  double alpha;
  bool near = false;
};

Probe bg(int x, int y) {
  return {x, y, kBackground, 0};
}
Probe in(int x, int y, uint32_t colour = kColour) {
  return {x, y, colour, 0.7};
}
Probe line(int x, int y) {
  return {x, y, kColour, 1, true};
}

struct DrawCase {
  const char* name;
  Thing thing;
  bool fill;
  std::vector<Probe> probes;
};

TEST_F(GameDrawing, EachKindFilledAndOutlined) {
  const uint32_t warm = uint32_t(game->firepal[90]);    // radius 31 burns to 30: entry 90
  const uint32_t white = uint32_t(game->firepal[147]);  // radius 50 burns to 49: entry 147
  ASSERT_NE(warm, white);
  const std::vector<DrawCase> cases = {
      {"circle outlined",
       still("circle", 100, 100, 30),
       false,
       {bg(100, 100), bg(100, 85), line(130, 100), line(70, 100), line(100, 70), bg(140, 100)}},
      {"circle filled",
       still("circle", 100, 100, 30),
       true,
       {in(100, 100), in(122, 100), in(100, 78), bg(136, 100), bg(100, 136)}},
      // Corners along the angle: at 0 they point left and right, at 90 up and down.
      {"hexagon at 0 filled",
       hexagon(0, 60),
       true,
       {in(150, 100), in(205, 100), in(95, 100), bg(150, 155), bg(150, 45)}},
      {"hexagon at 90 filled",
       hexagon(90, 60),
       true,
       {in(150, 100), bg(205, 100), bg(95, 100), in(150, 155), in(150, 45)}},
      {"hexagon at 0 outlined",
       hexagon(0, 60),
       false,
       {bg(150, 100), bg(202, 100), line(210, 100), line(150, 48), bg(150, 40)}},
      {"hexagon at 90 outlined",
       hexagon(90, 60),
       false,
       {bg(150, 100), line(202, 100), bg(210, 100), line(150, 160), bg(150, 52)}},
      {"box filled",
       box(),
       true,
       {in(100, 80), in(55, 45), in(145, 115), bg(155, 80), bg(100, 125), bg(45, 80)}},
      {"box outlined",
       box(),
       false,
       {bg(100, 80), line(50, 80), line(150, 80), line(100, 40), line(100, 120), bg(155, 80)}},
      {"triangle filled",
       triangle(),
       true,
       {in(150, 110), in(150, 40), in(70, 145), in(230, 145), bg(60, 60), bg(240, 60),
        bg(150, 160)}},
      {"triangle outlined",
       triangle(),
       false,
       {bg(150, 110), line(150, 150), line(100, 90), line(200, 90), bg(60, 60)}},
      // Bands are filled either way.
      {"xstripe", band("xstripe"), false, {in(5, 112), in(378, 112), bg(5, 95), bg(5, 130)}},
      {"xstripe with fill", band("xstripe"), true, {in(5, 112), in(378, 112), bg(5, 95)}},
      {"ystripe", band("ystripe"), false, {in(112, 5), in(112, 210), bg(95, 100), bg(130, 100)}},
      {"ystripe with fill", band("ystripe"), true, {in(112, 5), in(112, 210), bg(130, 100)}},
      // A particle burns down by one, then is drawn at a third of its size in the palette
      // entry of three times its size.
      {"particle of 31",
       particle(31),
       false,
       {in(100, 100, warm), in(107, 100, warm), in(100, 93, warm), bg(114, 100), bg(100, 114)}},
      {"particle of 50",
       particle(50),
       false,
       {in(100, 100, white), in(112, 100, white), bg(120, 100), bg(100, 80)}},
  };
  for (const DrawCase& c : cases) {
    Game::objects = {c.thing};
    game->fill = c.fill;
    game->bgcol = int(kBackground);
    frame();
    for (const Probe& p : c.probes) {
      const uint32_t want = over(kBackground, p.colour, p.alpha);
      int best = 256;
      const int reach = p.near ? 2 : 0;
      for (int dy = -reach; dy <= reach; dy++) {
        for (int dx = -reach; dx <= reach; dx++) {
          best = std::min(best, distance(pixel(p.x + dx, p.y + dy), want));
        }
      }
      EXPECT_LE(best, 3) << c.name << " at " << p.x << "," << p.y << ": shows " << std::hex
                         << pixel(p.x, p.y) << ", wanted " << want;
    }
  }
}

TEST_F(GameDrawing, TextObjectsAreSmallAndInTheirColour) {
  Thing t = still("text", 50, 60, 0);
  t.text = "hello";
  t.col = 0x40E080;
  Game::objects = {t};
  frame();
  const std::vector<uint32_t> shot = snapshot();
  const auto lit = textpixels(50, 60, "hello", 0x40E080);
  ASSERT_GT(lit.size(), 20u);
  EXPECT_TRUE(shows(shot, lit, 0x40E080));
  const auto drawn = std::count(shot.begin(), shot.end(), 0x40E080u);
  EXPECT_EQ(drawn, std::ptrdiff_t(lit.size())) << "drawn at size 1 and nowhere else";
}

TEST_F(GameDrawing, TheGradientBlendsFromTheFirstColourAtTheTopToTheSecondAtTheBottom) {
  // Drawn under everything even when it comes later in the list.
  Thing circle = still("circle", 300, 60, 20, 0x00FF00);
  Thing gradient = still("gradient", 0, 0, 0, 0x0000FF);
  gradient.col2 = 0xFF0000;
  Game::objects = {circle, gradient};
  game->fill = true;
  frame();
  for (int x : {0, 100, kWidth - 1}) {
    EXPECT_LE(distance(pixel(x, 0), 0x0000FF), 1) << x;
    EXPECT_LE(distance(pixel(x, kHeight / 2), 0x7F007F), 1) << x;
    EXPECT_LE(distance(pixel(x, kHeight - 1), 0xFD0001), 1) << x;
  }
  // Row 60 of the gradient under the circle.
  const uint32_t row = pixel(200, 60);
  EXPECT_LE(distance(row, 0x4600B8), 1);
  EXPECT_LE(distance(pixel(300, 60), over(row, 0x00FF00, 0.7)), 3);
}

TEST_F(GameDrawing, PatternDotsInTheSecondColourSlideWithTheFirstPoint) {
  // The grid of dots starts at the top left of the whole drawing surface, half a screen up and
  // left of the visible area, so the dots of offset 0 stand at 8, 28, ... across and 12, 32, ...
  // down.
  struct Case {
    double x, y;
    std::vector<std::pair<int, int>> dots, gaps;
  };
  const Case cases[] = {
      {0, 0, {{8, 12}, {28, 32}, {368, 192}, {8, 212}}, {{18, 22}, {18, 12}, {8, 2}}},
      {10, 10, {{18, 22}, {378, 202}}, {{8, 12}, {28, 32}}},
      {45, 3, {{13, 15}, {33, 35}}, {{23, 25}, {3, 5}}},
      // Across and down slide apart.
      {0, 10, {{8, 22}, {28, 42}}, {{8, 12}, {28, 32}}},
      {10, 0, {{18, 12}, {38, 32}}, {{8, 12}, {28, 32}}},
  };
  for (const Case& c : cases) {
    Thing t = still("pattern", c.x, c.y, 0, 0xFF0000);
    t.col2 = 0x00FF00;
    Game::objects = {t};
    game->bgcol = int(kBackground);
    frame();
    for (const auto& [x, y] : c.dots) {
      EXPECT_EQ(pixel(x, y), 0x00FF00u) << c.x << "," << c.y << ": dot at " << x << "," << y;
    }
    for (const auto& [x, y] : c.gaps) {
      EXPECT_EQ(pixel(x, y), kBackground) << c.x << "," << c.y << ": gap at " << x << "," << y;
    }
  }
}

TEST_F(GameDrawing, NoiseIsAFaintGreyGridThatChangesEveryStep) {
  Game::objects = {still("noise", 0, 0, 0)};
  std::vector<uint32_t> cells[2];
  for (auto& grid : cells) {
    frame();
    for (int r = 0; r < kHeight / 20; r++) {
      for (int c = 0; c < kWidth / 20; c++) {
        const uint32_t p = pixel(20 * c + 3, 20 * r + 3);
        ASSERT_EQ(pixel(20 * c + 16, 20 * r + 16), p) << "one grey a cell: " << c << "," << r;
        ASSERT_EQ(channel(p, 16), channel(p, 0));
        ASSERT_EQ(channel(p, 8), channel(p, 0));
        grid.push_back(p);
      }
    }
  }
  // On black a grey of at most 255 with an alpha below 0.2 stays below 52.
  for (const auto& grid : cells) {
    const uint32_t brightest = *std::max_element(grid.begin(), grid.end());
    EXPECT_LE(channel(brightest, 0), 52);
    EXPECT_GE(channel(brightest, 0), 30);
  }
  int changed = 0;
  for (std::size_t i = 0; i < cells[0].size(); i++) changed += cells[0][i] != cells[1][i];
  EXPECT_GT(changed, int(cells[0].size()) / 2);
}

TEST_F(GameDrawing, NoiseCoversTheCornersOfATurnedPicture) {
  // At a turn of 10 degrees the screen's corners show the drawing surface outside the visible
  // area; a grey cell over black is black only when its grey and alpha are both tiny.
  Game::objects = {still("noise", 0, 0, 0)};
  game->screenrotation = 10;
  frame();
  int grey = 0, all = 0;
  for (int y = 0; y < 24; y++) {
    for (int x = 0; x < 24; x++) {
      for (const auto& [cx, cy] : {std::pair{x, y}, {kWidth - 1 - x, y}, {x, kHeight - 1 - y}}) {
        all++;
        grey += pixel(cx, cy) != 0;
      }
    }
  }
  EXPECT_GT(grey, all * 3 / 4);
}

// --- Motion that the picture shows ---

TEST_F(GameDrawing, TheHexagonTurnsByItsRotationEachStep) {
  // 30 degrees a step: the corners that pointed left and right point up and down after three.
  Thing t = hexagon(0, 60);
  t.rotation = 30;
  Game::objects = {t};
  game->fill = true;
  game->bgcol = int(kBackground);
  frame();
  frame();
  EXPECT_EQ(Game::objects[0].angle, 60);
  frame();
  EXPECT_EQ(Game::objects[0].angle, 90);
  EXPECT_LE(distance(pixel(150, 155), over(kBackground, kColour, 0.7)), 3);
  EXPECT_EQ(pixel(205, 100), kBackground);
}

}  // namespace
