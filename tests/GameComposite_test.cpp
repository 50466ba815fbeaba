// What the composite does to the whole picture (the turn, the ghost copy, the disco tint) and
// what the overlays write over it, read from the library's screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "lanthorn/Text.h"
#include "tests/support/StepHarness.h"

namespace {

namespace Text = lanthorn::Text;

using GameComposite = StepHarness;

int channel(uint32_t c, int shift) {
  return int(c >> shift & 0xFF);
}
int brightest(uint32_t c) {
  return std::max({channel(c, 16), channel(c, 8), channel(c, 0)});
}
int darkest(uint32_t c) {
  return std::min({channel(c, 16), channel(c, 8), channel(c, 0)});
}

Thing filledbox(double x, double y, double x2, double y2, int col) {
  Thing t;
  t.type = "box";
  t.x = x;
  t.y = y;
  t.x2 = x2;
  t.y2 = y2;
  t.col = col;
  return t;
}

// A band 8 pixels thick across the whole picture, centred on its middle row.
Thing middleband() {
  Thing t = filledbox(-192, 104, 768, 112, 0xFFFFFF);
  t.type = "xstripe";
  return t;
}

TEST_F(GameComposite, TheWholePictureTurnsAboutItsCentre) {
  // A square 50 pixels left of the centre; a quarter turn (clockwise on the screen, as the
  // image rotation of the library turns) takes it 50 pixels above the centre.
  struct Case {
    double rotation;
    double speed;
    int x, y;  // where the square's centre shows
  };
  const Case cases[] = {
      {0, 0, 142, 108},
      {90, 0, 192, 58},
      {180, 0, 242, 108},
      {270, 0, 192, 158},
      // A full turn, through the turned path.
      {360, 0, 142, 108},
      // The turn moves on before the picture is drawn, and stays within one turn.
      {89.5, 0.5, 192, 58},
      {0, 90, 192, 58},
      {300, 150, 192, 58},
  };
  for (const Case& c : cases) {
    Game::objects = {filledbox(132, 98, 152, 118, 0xFFFFFF)};
    game->fill = true;
    game->bgcol = 0x0000FF;
    game->screenrotation = c.rotation;
    game->rotatespeed = c.speed;
    frame();
    const uint32_t square = pixel(c.x, c.y);
    EXPECT_EQ(channel(square, 16), channel(square, 8)) << c.rotation << ": white over blue";
    EXPECT_GT(channel(square, 16), 150) << c.rotation << " at " << c.x << "," << c.y;
    for (const auto& [x, y] : {std::pair{142, 108}, {192, 58}, {242, 108}, {192, 158}}) {
      if (x == c.x && y == c.y) continue;
      EXPECT_EQ(pixel(x, y), 0x0000FFu) << c.rotation << ": nothing at " << x << "," << y;
    }
    // The margin of the drawing surface fills the corners of a turned picture.
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
      EXPECT_EQ(pixel(x, y), 0x0000FFu) << c.rotation << ": corner " << x << "," << y;
    }
  }
}

TEST_F(GameComposite, TheGhostIsAHalfTransparentCopyTurnedWithTheGlow) {
  // A white band across the middle. Its ghost, turned by 4 degrees, crosses it at the centre and
  // stands about 13 pixels above or below it at the left and right ends. Where only the
  // picture or only the ghost shows the band, the screen shows half of it.
  const int left = 10, right = kWidth - 10, mid = 108, below = mid + 13, above = mid - 13;
  struct Case {
    int glow, glowdir;  // before the step, which moves the glow on by one
    int halves[5];      // at (left, mid) (left, below) (left, above) (right, below) (right, above)
  };
  const Case cases[] = {
      {1, 1, {1, 1, 0, 0, 1}},   // glow 0: -4 degrees
      {33, 1, {2, 0, 0, 0, 0}},  // glow 32: not turned, the ghost lies on the band
      {63, 0, {1, 0, 1, 1, 0}},  // glow 64: +4 degrees
  };
  const std::pair<int, int> at[5] = {
      {left, mid}, {left, below}, {left, above}, {right, below}, {right, above}};
  for (const Case& c : cases) {
    Game::objects = {middleband()};
    game->spooky = true;
    game->glow = c.glow;
    game->glowdir = c.glowdir;
    frame();
    const int band = channel(pixel(kWidth / 2, mid), 0);
    EXPECT_NEAR(band, 178, 3) << "the band at the centre, under its own ghost";
    EXPECT_EQ(pixel(100, 50), 0u);
    for (int i = 0; i < 5; i++) {
      const uint32_t p = pixel(at[i].first, at[i].second);
      EXPECT_NEAR(channel(p, 0), band * c.halves[i] / 2, 3)
          << "glow " << game->glow << " at " << at[i].first << "," << at[i].second;
    }
  }
}

TEST_F(GameComposite, DiscoTintsThePictureAnewEachStepAndTwiceThroughTheMirrors) {
  // A white picture takes the tint itself: a pastel of saturation and lightness 0.75, whose
  // channels run from 143 to 239 whatever its hue. Through a mirror the tint is laid twice.
  struct Case {
    bool mirror;
    int high, low;
  };
  const Case cases[] = {{false, 239, 143}, {true, 224, 80}};
  for (const Case& c : cases) {
    game->bgcol = 0xFFFFFF;
    game->disco = true;
    game->mirror = c.mirror;
    std::vector<uint32_t> tints;
    for (int i = 0; i < 4; i++) {
      frame();
      const uint32_t p = pixel(50, 50);
      EXPECT_NEAR(brightest(p), c.high, 3) << std::hex << p;
      EXPECT_NEAR(darkest(p), c.low, 3) << std::hex << p;
      EXPECT_EQ(pixel(kWidth - 50, kHeight - 50), p) << "one tint over the whole picture";
      tints.push_back(p);
    }
    std::sort(tints.begin(), tints.end());
    EXPECT_GT(std::unique(tints.begin(), tints.end()) - tints.begin(), 2);
  }
  game->disco = game->mirror = false;
  frame();
  EXPECT_EQ(pixel(50, 50), 0xFFFFFFu) << "no tint left behind";
}

TEST_F(GameComposite, TheExhibitionMessageSaysWhichWayTheModeWent) {
  struct Case {
    std::vector<std::string> words;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {{"exhibitionmode"}, "exhibition mode enabled", "exhibition mode disabled"},
      {{"exhibitionmode", "exhibitionmode"}, "exhibition mode disabled", "exhibition mode enabled"},
  };
  for (const Case& c : cases) {
    SetUp();
    type(c.words);
    for (int i = 1; i <= 91; i++) {
      frame();
      if (i != 1 && i != 90 && i != 91) continue;
      const std::vector<uint32_t> shot = snapshot();
      const auto shown = textpixels(Text::CENTER, kHeight - 12, c.shown);
      const auto hidden = textpixels(Text::CENTER, kHeight - 12, c.hidden);
      // 90 steps of message, then none.
      EXPECT_EQ(shows(shot, shown), i <= 90) << c.shown << " on step " << i;
      EXPECT_FALSE(shows(shot, hidden)) << c.hidden << " on step " << i;
      if (i == 91) {
        EXPECT_EQ(std::count(shot.begin(), shot.end(), kOverlay), 0) << "on step " << i;
      }
    }
    TearDown();
  }
}

TEST_F(GameComposite, TheHelpLineCanSuggestEveryWordOfTheList) {
  type({"help"});
  std::set<int> picked;
  for (int i = 0; i < 3000; i++) {
    game->helpdelay = 0;  // a new word on every step
    step(false);
    picked.insert(game->helpword);
  }
  EXPECT_EQ(picked.size(), game->wordlist.size());
  EXPECT_EQ(*picked.begin(), 0);
  EXPECT_EQ(*picked.rbegin(), 89);
}

}  // namespace
