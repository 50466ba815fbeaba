/*
 * Tests that starting a headless app on a given monitor sets up the logical screen, the backbuffer
 * and the Bitmap that shows it scaled on the stage. They also cover how clearing and the skip
 * flags behave, windowed mode and zoom, and what the window's pixels show. A last test refits the
 * picture when the window changes size and maps the pointer through the new fit. Each test builds
 * its own testsupport::Headless app, and the Gfx globals it checks are set again by each start. A
 * test that changes a flag such as skiprender sets it back, so later tests do not inherit it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lanthorn/Gfx.h"
#include "lanthorn/Mouse.h"
#include "lanthorn/Text.h"
#include "platform/Lib.h"
#include "tests/support/Headless.h"

namespace {

namespace Gfx = lanthorn::Gfx;

// One monitor case: the size the monitor reports, then the expected logical width and middle, the
// device size used, and the Bitmap's scale, x offset and width.
struct Monitor {
  double width, height;
  int screenwidth, screenwidthmid, devicex, devicey;
  double k, bitmapx, bitmapwidth;
};

TEST(GfxScreen, ResizescreenForMonitors) {
  // The picture is scaled to fill the height. For 1440x900, k = 900/216 ≈ 4.1667, and 1440/k =
  // 345.6 gives a logical width of 345 and a middle of 172. The picture is then 345·k = 1437.5
  // wide, centred at x = (1440 − 1437.5)/2 = 1.25. For 1366x768, 384·k = 1366 − 2/3, so x = 1/3.
  // Zero, NaN or extreme sizes fall back to a 768x432 window with k = 2.
  const std::vector<Monitor> monitors = {
      {1920, 1080, 384, 192, 1920, 1080, 5.0, 0.0, 1920.0},
      {1366, 768, 384, 192, 1366, 768, 768.0 / 216, 1.0 / 3, 1366.0 - 2.0 / 3},
      {1440, 900, 345, 172, 1440, 900, 900.0 / 216, 1.25, 1437.5},
      // A monitor that reports nonsense: the requested 768x432 window size instead.
      {1920, 0, 384, 192, 768, 432, 2.0, 0.0, 768.0},
      {0, 0, 384, 192, 768, 432, 2.0, 0.0, 768.0},
      {std::numeric_limits<double>::quiet_NaN(), 1080, 384, 192, 768, 432, 2.0, 0.0, 768.0},
      {100000, 1080, 384, 192, 768, 432, 2.0, 0.0, 768.0},
      {20000, 1, 384, 192, 768, 432, 2.0, 0.0, 768.0},
  };
  for (const Monitor& m : monitors) {
    SCOPED_TRACE(testing::Message() << m.width << "x" << m.height);
    // Each loop pass starts a fresh app, so one monitor's globals do not leak into the next.
    testsupport::Headless app({m.width, m.height, nullptr});
    EXPECT_EQ(Gfx::devicexres, m.devicex);
    EXPECT_EQ(Gfx::deviceyres, m.devicey);
    EXPECT_EQ(Gfx::screenwidth, m.screenwidth);
    EXPECT_EQ(Gfx::screenheight, 216);
    EXPECT_EQ(Gfx::screenwidthmid, m.screenwidthmid);
    EXPECT_EQ(Gfx::screenheightmid, 108);
    EXPECT_EQ(Gfx::swidth, m.screenwidth);
    EXPECT_EQ(Gfx::sheight, 216);
    EXPECT_EQ(Gfx::screenscale, 2);
    EXPECT_TRUE(Gfx::fullscreen);
    ASSERT_TRUE(Gfx::screen);
    EXPECT_NEAR(Gfx::screen->height(), m.devicey, 1e-9);
    EXPECT_NEAR(Gfx::screen->width(), m.bitmapwidth, 1e-9);
    EXPECT_NEAR(Gfx::screen->scaleX, m.k, 1e-12);
    EXPECT_NEAR(Gfx::screen->x, m.bitmapx, 1e-9);
    EXPECT_NEAR(Gfx::screen->y, 0.0, 1e-9);
    EXPECT_FALSE(Gfx::screen->smoothing);
    // The backbuffer: opaque black, the draw target of shapes and text alike.
    ASSERT_TRUE(Gfx::backbuffer);
    EXPECT_EQ(Gfx::backbuffer->width(), m.screenwidth);
    EXPECT_EQ(Gfx::backbuffer->height(), 216);
    EXPECT_FALSE(Gfx::backbuffer->transparent());
    EXPECT_EQ(Gfx::drawto, Gfx::backbuffer);
    EXPECT_EQ(lanthorn::Text::drawto, Gfx::backbuffer);
    EXPECT_TRUE(Gfx::drawingtoscreen);
    EXPECT_TRUE(Gfx::clearscreeneachframe);
    // The stage is full screen, unscaled, and the window as large as the monitor.
    EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::FULL_SCREEN_INTERACTIVE);
    EXPECT_EQ(app.stage().scaleMode, platform::StageScaleMode::NO_SCALE);
    EXPECT_EQ(app.stage().stageWidth, m.devicex);
    EXPECT_EQ(app.stage().stageHeight, m.devicey);
  }
}

TEST(GfxScreen, ResizescreenIgnoresItsArguments) {
  testsupport::Headless app({1440, 900, nullptr});
  // The expected values match a plain 1440x900 start, which shows the width, height and scale
  // passed in have no effect.
  Gfx::resizescreen(10, 10000, 7);
  EXPECT_EQ(Gfx::screenwidth, 345);
  EXPECT_EQ(Gfx::screenheight, 216);
  EXPECT_EQ(Gfx::screenscale, 2);
  EXPECT_NEAR(Gfx::screen->x, 1.25, 1e-9);
  // A second call replaces the Bitmap on the stage instead of stacking another.
  int bitmaps = 0;
  for (int i = 0; i < app.stage().numChildren(); ++i) {
    bitmaps += dynamic_cast<platform::Bitmap*>(app.stage().getChildAt(i)) != nullptr;
  }
  EXPECT_EQ(bitmaps, 1);
  // The screen Bitmap must be the topmost child of the stage.
  EXPECT_EQ(app.stage().getChildAt(app.stage().numChildren() - 1), Gfx::screen.get());
}

TEST(GfxScreen, ClearscreenFillsOpaque) {
  testsupport::Headless app;
  const std::vector<std::pair<int, uint32_t>> cases = {
      {0x000000, 0xFF000000u}, {0xFFFFFF, 0xFFFFFFFFu}, {0x123456, 0xFF123456u}};
  for (auto [colour, expected] : cases) {
    Gfx::clearscreen(colour);
    EXPECT_EQ(Gfx::backbuffer->getPixel32(0, 0), expected);
    EXPECT_EQ(Gfx::backbuffer->getPixel32(383, 215), expected);
  }
  Gfx::backbuffer->setPixel32(5, 5, 0xFFFFFFFF);
  Gfx::clearscreen();
  EXPECT_EQ(Gfx::backbuffer->getPixel32(5, 5), 0xFF000000u);
  // On a transparent target the fill is opaque too.
  auto image = std::make_shared<platform::BitmapData>(4, 4, true, 0);
  Gfx::drawto = image;
  Gfx::drawingtoscreen = false;
  Gfx::clearscreen(0x00FF00);
  EXPECT_EQ(image->getPixel32(3, 3), 0xFF00FF00u);
  // drawtoscreen must send both the Gfx and the Text draw targets back to the backbuffer and set
  // the screen flag again.
  Gfx::drawtoscreen();
  EXPECT_EQ(Gfx::drawto, Gfx::backbuffer);
  EXPECT_EQ(lanthorn::Text::drawto, Gfx::backbuffer);
  EXPECT_TRUE(Gfx::drawingtoscreen);
}

TEST(GfxScreen, DrawingSkipTestFiresOnlyWithAllThreeFlags) {
  testsupport::Headless app;
  Gfx::clearscreen(0xFFFFFF);
  Gfx::clearscreeneachframe = false;
  Gfx::skiprender = true;
  // Skipped because clearing each frame is off, skiprender is on and the target is the screen.
  Gfx::clearscreen(0x000000);  // skipped
  EXPECT_EQ(Gfx::backbuffer->getPixel32(0, 0), 0xFFFFFFFFu);
  Gfx::clearscreeneachframe = true;
  Gfx::clearscreen(0x000000);  // not skipped while clearing is on
  EXPECT_EQ(Gfx::backbuffer->getPixel32(0, 0), 0xFF000000u);
  // skiprender is a global, so it is cleared here to keep it from affecting later tests.
  Gfx::skiprender = false;
}

TEST(GfxScreen, WindowedModeAndZoom) {
  testsupport::Headless app;
  Gfx::fullscreen = false;
  // Windowed mode shows the 384x216 picture at screenscale 2, which makes it 768x432.
  Gfx::updategraphicsmode();
  EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::NORMAL);
  EXPECT_EQ(app.stage().scaleMode, platform::StageScaleMode::SHOW_ALL);
  EXPECT_EQ(app.stage().quality, platform::StageQuality::HIGH);
  EXPECT_DOUBLE_EQ(Gfx::screen->width(), 768);
  EXPECT_DOUBLE_EQ(Gfx::screen->height(), 432);
  EXPECT_DOUBLE_EQ(Gfx::screen->x, 0);
  // Zoom 3 gives 384·3 = 1152 by 648. The picture stays centred on the 768x432 window: x = (768 −
  // 1152)/2 = −384 and y = (432 − 648)/2 = −216.
  Gfx::setzoom(3);
  EXPECT_DOUBLE_EQ(Gfx::screen->width(), 1152);
  EXPECT_DOUBLE_EQ(Gfx::screen->height(), 648);
  EXPECT_DOUBLE_EQ(Gfx::screen->x, -384);
  EXPECT_DOUBLE_EQ(Gfx::screen->y, -216);
}

TEST(GfxScreen, TheWindowShowsThePictureScaledAndCentredWithBlackBars) {
  testsupport::Headless app({1440, 900, nullptr});
  Gfx::clearscreen(0xFF0000);
  Gfx::backbuffer->setPixel32(0, 0, 0xFF00FF00);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = platform::Lib::readWindowPixels(w, h);
  ASSERT_EQ(w, 1440);
  ASSERT_EQ(h, 900);
  // The pixels come row by row, and the mask drops alpha so only the colour is compared.
  auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
  // The bars: 1.25 pixels on the left, 1.25 on the right.
  EXPECT_EQ(at(0, 450), 0x000000u);
  EXPECT_EQ(at(1439, 450), 0x000000u);
  EXPECT_EQ(at(720, 450), 0xFF0000u);
  EXPECT_EQ(at(2, 899), 0xFF0000u);
  // Logical pixel (0, 0) covers about 4.17 window pixels each way, nearest sampling: hard edges.
  EXPECT_EQ(at(3, 1), 0x00FF00u);
  EXPECT_EQ(at(4, 3), 0x00FF00u);
  EXPECT_EQ(at(7, 1), 0xFF0000u);
  EXPECT_EQ(at(3, 6), 0xFF0000u);
}

// The one window the headless start opened.
SDL_Window* theWindow() {
  // Returns the window with the lowest id from 1 to 63; SDL_GetWindowFromID gives null for ids
  // with no window.
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// The screen changes mode while the toy runs: the window follows, and the picture is fitted
// again as at start, keeping its size in logical pixels; the pointer maps through the new fit.
TEST(GfxScreen, ThePictureIsFittedAgainWhenTheWindowChangesSize) {
  struct Change {
    int width, height;
    double k, x, y;
  };
  struct Case {
    const char* name;
    double monitorWidth, monitorHeight;
    int screenwidth;
    std::vector<Change> changes;
  };
  // The fit takes the smaller of width/384 and height/216 and centres the rest. For 1024x768, k =
  // 1024/384 = 8/3, so the picture is 576 high and y = (768 − 576)/2 = 96. For 1280x1024, y =
  // (1024 − 720)/2 = 152. At 1440x900 → 1920x1080 the width stays 345, so the picture is 1725 wide
  // and x = (1920 − 1725)/2 = 97.5.
  const std::vector<Case> cases = {
      {"1920x1080 to 1280x720 to 1024x768 and back",
       1920,
       1080,
       384,
       {{1280, 720, 10.0 / 3, 0, 0}, {1024, 768, 8.0 / 3, 0, 96}, {1920, 1080, 5, 0, 0}}},
      {"1280x720 grown to 1920x1080", 1280, 720, 384, {{1920, 1080, 5, 0, 0}}},
      {"1440x900 to 1920x1080: bars at the sides", 1440, 900, 345, {{1920, 1080, 5, 97.5, 0}}},
      {"1920x1080 to 1280x1024", 1920, 1080, 384, {{1280, 1024, 10.0 / 3, 0, 152}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Headless app({c.monitorWidth, c.monitorHeight, nullptr});
    SDL_Window* window = theWindow();
    ASSERT_NE(window, nullptr);
    for (const Change& change : c.changes) {
      SCOPED_TRACE(testing::Message() << "window " << change.width << "x" << change.height);
      SDL_SetWindowSize(window, change.width, change.height);
      // Polling delivers SDL's resize event, so the stage and the fit are checked only after it.
      app.poll();
      ASSERT_EQ(app.stage().stageWidth, change.width);
      ASSERT_EQ(app.stage().stageHeight, change.height);
      // The picture keeps its logical size and is scaled and placed anew.
      EXPECT_EQ(Gfx::screenwidth, c.screenwidth);
      EXPECT_EQ(Gfx::screenheight, 216);
      EXPECT_EQ(Gfx::backbuffer->width(), c.screenwidth);
      EXPECT_NEAR(Gfx::screen->scaleX, change.k, 1e-12);
      EXPECT_NEAR(Gfx::screen->scaleY, change.k, 1e-12);
      EXPECT_NEAR(Gfx::screen->x, change.x, 1e-9);
      EXPECT_NEAR(Gfx::screen->y, change.y, 1e-9);
      // The window shows it there: the picture in the middle, black bars where it is not.
      Gfx::clearscreen(0xFF0000);
      int w = 0, h = 0;
      const std::vector<uint32_t> pixels = platform::Lib::readWindowPixels(w, h);
      ASSERT_EQ(w, change.width);
      ASSERT_EQ(h, change.height);
      auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
      EXPECT_EQ(at(w / 2, h / 2), 0xFF0000u);
      // This samples a point one pixel inside the picture's bottom-right corner, skipping any bar.
      EXPECT_EQ(at(w - 1 - int(change.x) - 1, h - 1 - int(change.y) - 1), 0xFF0000u);
      if (change.y >= 1) {
        EXPECT_EQ(at(w / 2, 0), 0u);
        EXPECT_EQ(at(w / 2, h - 1), 0u);
      }
      if (change.x >= 1) {
        EXPECT_EQ(at(0, h / 2), 0u);
        EXPECT_EQ(at(w - 1, h / 2), 0u);
      }
      // The pointer over logical pixel (10, 20) of the picture reads as that pixel.
      platform::Lib::current()->mouseX = change.x + change.k * 10.25;
      platform::Lib::current()->mouseY = change.y + change.k * 20.25;
      Gfx::skiprender = true;
      // The test reads Mouse::x and Mouse::y only after this update call.
      app.root().doupdate();
      Gfx::skiprender = false;
      EXPECT_EQ(lanthorn::Mouse::x, 10);
      EXPECT_EQ(lanthorn::Mouse::y, 20);
    }
  }
}

}  // namespace
