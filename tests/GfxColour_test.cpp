/*
 * Tests the Gfx colour helpers: packing and unpacking 0xRRGGBB integers, converting HSL to packed
 * RGB, and reading hue, saturation and lightness back from a packed colour. The expected values
 * pin exact behaviour, including unmasked channels, truncation at sector borders, hue wrapping,
 * non-finite input and a lossy round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lanthorn/Col.h"
#include "lanthorn/Gfx.h"

namespace Gfx = lanthorn::Gfx;
namespace Col = lanthorn::Col;

namespace {

// Builds expected values without calling Gfx::rgb, so the HSL tables do not depend on the function
// under test.
int rgb(int r, int g, int b) {
  return (r << 16) | (g << 8) | b;
}

}  // namespace

TEST(GfxColour, RgbPacksAndGettersUnpack) {
  const int c = Gfx::rgb(255, 128, 0);
  EXPECT_EQ(c, 0xFF8000);
  EXPECT_EQ(Gfx::getred(c), 255);
  EXPECT_EQ(Gfx::getgreen(c), 128);
  EXPECT_EQ(Gfx::getblue(c), 0);
  // Channels are neither clamped nor masked.
  EXPECT_EQ(Gfx::rgb(0, 256, 0), 0x010000);
  // Worked case: (1 << 16) | 0 | -1 is -1, because OR with -1 sets every bit.
  EXPECT_EQ(Gfx::rgb(1, 0, -1), -1);
  // Bits above 23 are ignored by the getters.
  EXPECT_EQ(Gfx::getred(0x7F123456), 0x12);
  EXPECT_EQ(Gfx::getred(-1), 255);
}

TEST(GfxColour, HslToTheBit) {
  // Hues outside 0 to 360 are expected to wrap, so -250 and 110 give the same colour, as do 0,
  // 360, 720 and -360.
  const struct {
    double h, s, l;
    int expected;
  } cases[] = {
      {0, 1, 0.5, 0xFF0000},
      {120, 1, 0.5, 0x00FF00},
      {240, 1, 0.5, 0x0000FF},
      {360, 1, 0.5, 0xFF0000},
      {720, 1, 0.5, 0xFF0000},
      {-360, 1, 0.5, 0xFF0000},
      {60, 1, 0.5, rgb(254, 255, 0)},  // truncation at the sector borders
      {-60, 1, 0.5, rgb(255, 0, 254)},
      {0, 0, 0.5, rgb(127, 127, 127)},
      {200, 0, 0.5, rgb(127, 127, 127)},
      {77, 0, 1, 0xFFFFFF},
      {123, 0.7, 0, 0},
      {0, 0.13, 1, rgb(254, 255, 255)},  // lightness 1 need not be white
      {30, 0.5, 0.25, rgb(95, 63, 31)},
      {200, 0.5, 0.75, rgb(159, 201, 223)},
      {359, 1, 0.5, rgb(255, 0, 4)},
      {-250, 1, 0.5, rgb(42, 255, 0)},  // negative hues wrap
      {110, 1, 0.5, rgb(42, 255, 0)},
      {-300, 1, 0.5, rgb(254, 254, 0)},
      {-120, 1, 0.5, 0x0000FF},
  };
  for (const auto& c : cases) {
    // Streaming the inputs identifies which table row failed.
    EXPECT_EQ(Gfx::hsl(c.h, c.s, c.l), c.expected) << c.h << " " << c.s << " " << c.l;
  }
}

// Non-finite input is expected to yield black (0).
TEST(GfxColour, HslOfNonNumbersIsDefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Gfx::hsl(nan, 1, 0.5), 0);
  EXPECT_EQ(Gfx::hsl(inf, 1, 0.5), 0);
  EXPECT_EQ(Gfx::hsl(0, nan, nan), 0);
  Gfx::hsl(0, inf, 0.25);  // out-of-range channels combine without faults
}

TEST(GfxColour, Hue) {
  const struct {
    int colour, hue;
  } cases[] = {
      {0xFF0000, 0},           {rgb(255, 255, 0), 60}, {rgb(0, 255, 255), 180},
      {rgb(255, 0, 255), 300}, {Col::RED, 354},        {Col::BLUE, 204},
      {Col::WHITE, 360},       {Col::BLACK, 0},        {Col::GREY, 221},
  };
  for (const auto& c : cases) EXPECT_EQ(Gfx::gethue(c.colour), c.hue) << std::hex << c.colour;
}

TEST(GfxColour, SaturationAndLightness) {
  EXPECT_EQ(Gfx::getsaturation(Col::GREY), 0.0);
  EXPECT_EQ(Gfx::getsaturation(Col::WHITE), 0.0);
  EXPECT_EQ(Gfx::getsaturation(0xFF0000), 1.0);
  EXPECT_EQ(Gfx::getsaturation(Col::RED), 0.6666666666666666);
  // The expected value spells out the HSL saturation for lightness above one half, with 2 - max -
  // min as the denominator, where max is 1 and min is 128/255.
  EXPECT_EQ(Gfx::getsaturation(rgb(255, 255, 128)), (1 - 128 / 255.0) / ((2 - 1) - 128 / 255.0));
  EXPECT_EQ(Gfx::getlightness(Col::GREY), 157 / 255.0);
  EXPECT_EQ(Gfx::getlightness(0xFF0000), 0.5);
}

TEST(GfxColour, RoundTripNeedNotReturnTheSameColour) {
  const int back =
      Gfx::hsl(Gfx::gethue(Col::RED), Gfx::getsaturation(Col::RED), Gfx::getlightness(Col::RED));
  EXPECT_EQ(back, rgb(190, 38, 53));
}
