// Speeds, rotations and sizes that "fast", "grow" and "many" drive past every limit: the words
// and the steps that move and draw such objects go on without a crash, a hang or an undefined
// conversion (the sanitizer build checks the last).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Game.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TextFixture.h"

namespace {

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;

class GameOverflow : public GameHarness {
 protected:
  void SetUp() override {
    testsupport::resetTextModule();
    platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
    GameHarness::SetUp();
    Gfx::backbuffer = std::make_shared<platform::BitmapData>(384, 216, false, 0xFF000000);
    Gfx::drawtoscreen();
    Gfx::clearscreeneachframe = true;
    Gfx::skiprender = false;
    Text::init(nullptr);
    Text::setfont("default", 2);
  }
  void TearDown() override {
    GameHarness::TearDown();
    testsupport::resetTextModule();
    Gfx::backbuffer = nullptr;
    Gfx::drawto = nullptr;
    platform::Assets::clearCache();
  }
  void steps(int n) {
    for (int i = 0; i < n; i++) game->update();
  }
};

TEST_F(GameOverflow, FastWithoutLimit) {
  type({"box", "triangle", "hexagon", "hello", "line", "spin", "move", "fast"});
  for (int i = 0; i < 200; i++) game->process("many");
  bool infinite = false;
  for (const Thing& t : Game::objects) infinite = infinite || std::isinf(t.vx2);
  EXPECT_TRUE(infinite);
  EXPECT_TRUE(std::isinf(game->rotatespeed));
  steps(5);  // infinite speeds make infinite and then NaN coordinates
  type({"slow", "noise", "fire", "spooky", "mirror", "reflect"});
  steps(5);
  type({"stop", "diamond", "spooky"});
  for (const Thing& t : Game::objects) EXPECT_EQ(t.rotation, 0);
  EXPECT_EQ(game->rotatespeed, 0);
  steps(3);
}

TEST_F(GameOverflow, GrowWithoutLimit) {
  type({"box", "triangle", "circle", "grow"});
  for (int i = 0; i < 200; i++) game->process("many");
  bool infinite = false;
  for (const Thing& t : Game::objects) infinite = infinite || std::isinf(t.x) || std::isinf(t.x2);
  EXPECT_TRUE(infinite);
  steps(5);
  type({"shrink", "fill", "scream"});
  steps(5);
}

}  // namespace
