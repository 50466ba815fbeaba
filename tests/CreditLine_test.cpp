// The credit line keeps clear of the other overlay lines on every logical screen a monitor can
// give: the toy is started headless on monitors of several shapes and each overlay line is
// drawn alone, at its widest, so that the lines can be measured one against another.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "tests/support/Headless.h"

namespace {

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;

constexpr uint32_t kOverlay = 0xCCCCCC;

// The bounding rectangle of the overlay-coloured pixels of the screen (empty when none).
struct Rect {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
  // True when the other rectangle, grown by one pixel on every side, meets this one: lines
  // that touch run into each other as much as lines that overlap.
  bool near(const Rect& o) const {
    return !empty() && !o.empty() && left <= o.right + 1 && o.left - 1 <= right &&
           top <= o.bottom + 1 && o.top - 1 <= bottom;
  }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

Rect overlayrect() {
  const platform::BitmapData& screen = *Gfx::backbuffer;
  Rect r;
  for (int y = 0; y < screen.height(); y++) {
    for (int x = 0; x < screen.width(); x++) {
      if ((screen.getPixel32(x, y) & 0xFFFFFF) != kOverlay) continue;
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x);
      r.top = std::min(r.top, y);
      r.bottom = std::max(r.bottom, y);
    }
  }
  return r;
}

struct Monitor {
  double width, height;
  int logicalwidth;  // the logical screen it gives, 216 high
  bool creditfits;   // the credit line fits across the screen
};

std::ostream& operator<<(std::ostream& out, const Monitor& m) {
  return out << m.width << "x" << m.height;
}

class CreditLine : public ::testing::TestWithParam<Monitor> {};

TEST_P(CreditLine, KeepsClearOfTheScoreHelpAndExhibitionLines) {
  const Monitor monitor = GetParam();
  Game::objects = std::vector<Thing>{};
  testsupport::Headless app({.monitorWidth = monitor.width, .monitorHeight = monitor.height});
  ASSERT_EQ(Gfx::screenwidth, monitor.logicalwidth);
  ASSERT_EQ(Gfx::screenheight, 216);
  Game& game = lanthorn::Scene::scenelist.at(0).as<Main>()->game;

  // The longest word the help line can suggest.
  Text::setfont("default", 1);
  std::size_t longest = 0;
  for (std::size_t i = 1; i < game.wordlist.size(); i++) {
    if (Text::len(game.wordlist[i]) > Text::len(game.wordlist[longest])) longest = i;
  }
  Text::changesize(2);

  // Each line alone for a few steps, long enough for its counter to keep it on screen.
  const auto alone = [&](auto on) {
    game.showcredits = 0;
    game.showhighscore = false;
    game.showhelp = false;
    game.quitdisabledmsg = 0;
    on();
    app.runFor(100);
    return overlayrect();
  };
  const Rect credit = alone([&] { game.showcredits = 50; });
  // The widest score line: the largest score there can be.
  const Rect score = alone([&] {
    game.showhighscore = true;
    game.score = INT_MAX;
  });
  const Rect help = alone([&] {
    game.showhelp = true;
    game.helpword = int(longest);
    game.helpdelay = 10;
  });
  const Rect enabled = alone([&] {
    game.quitdisabled = true;
    game.quitdisabledmsg = 50;
  });
  const Rect disabled = alone([&] {
    game.quitdisabled = false;
    game.quitdisabledmsg = 50;
  });
  ASSERT_EQ(game.helpword, int(longest)) << "the help line kept its word";

  ASSERT_FALSE(credit.empty());
  for (const auto& [name, other] : {std::pair{"score", score},
                                    {"help", help},
                                    {"exhibition enabled", enabled},
                                    {"exhibition disabled", disabled}}) {
    ASSERT_FALSE(other.empty()) << name;
    EXPECT_FALSE(credit.near(other))
        << "credit " << credit << " runs into the " << name << " line " << other;
  }
  if (monitor.creditfits) {
    EXPECT_GT(credit.left, 0);
    EXPECT_LT(credit.right, monitor.logicalwidth - 1);
    EXPECT_NEAR(credit.left + credit.right, monitor.logicalwidth - 1, 4) << "centred";
  }
  Game::objects = std::vector<Thing>{};
}

INSTANTIATE_TEST_SUITE_P(CreditLine, CreditLine,
                         ::testing::Values(Monitor{1920, 1080, 384, true},  // 16:9
                                           Monitor{1440, 900, 345, true},   // 16:10
                                           Monitor{1440, 1080, 288, true},  // 4:3
                                           Monitor{1280, 1024, 270, true},  // 5:4
                                           Monitor{1080, 1920, 121, false}  // upright 9:16
                                           ));

}  // namespace
