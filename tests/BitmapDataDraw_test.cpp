#include <gtest/gtest.h>

#include <random>
#include <span>

#include "platform/BitmapData.h"

using platform::BitmapData;
using platform::Matrix;

// Transforms whose picture lies far outside the target, or is huge, draw nothing and finish at
// once (the clipped box is worked out before any conversion to integers).
TEST(BitmapDataDraw, FarOffPicturesDrawNothing) {
  BitmapData src(8, 8, true, 0xFFFFFFFF);
  BitmapData dst(16, 16, false, 0);
  struct Case {
    double scale, angle, tx, ty;
  };
  const Case cases[] = {
      {1, 0.3, 3e9, 0},    {1, 0.3, -3e9, 4},    {1, 0.3, 4, 1e15},    {1, 0.3, 0, -1e300},
      {1e12, 0, 100, 100}, {1e12, 0, -1e14, 20}, {1, 0, 1e300, 1e300},
  };
  for (const Case& c : cases) {
    Matrix m;
    m.scale(c.scale, c.scale);
    m.rotate(c.angle);
    m.translate(c.tx, c.ty);
    dst.draw(src, &m);
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(dst.getPixel32(x, y), 0xFF000000u) << x << "," << y;
}

TEST(BitmapDataDraw, DrawIntoItselfReadsTheOldPicture) {
  BitmapData bmp(4, 1, true, 0);
  for (int x = 0; x < 4; ++x) bmp.setPixel32(x, 0, 0xFF000000u | uint32_t(x + 1));
  Matrix m;
  m.scale(-1, 1);
  m.translate(4, 0);
  bmp.draw(bmp, &m);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bmp.getPixel32(x, 0), 0xFF000000u | uint32_t(4 - x));
}

// Copies within one surface read the source pixels as they were, whichever way they overlap.
TEST(BitmapDataDraw, CopyPixelsWithinOneSurface) {
  struct Case {
    double sx, sy, dx, dy;
  };
  for (const Case c : {Case{0, 0, 1, 0}, Case{1, 0, 0, 0}, Case{0, 0, 0, 1}, Case{0, 1, 0, 0},
                       Case{0, 0, 1, 1}, Case{1, 1, 0, 0}}) {
    BitmapData bmp(5, 4, true, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) bmp.setPixel32(x, y, 0xFF000000u | uint32_t(y * 16 + x));
    const BitmapData before(bmp);
    bmp.copyPixels(bmp, {c.sx, c.sy, 4, 3}, {c.dx, c.dy});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(bmp.getPixel32(int(c.dx) + x, int(c.dy) + y),
                  before.getPixel32(int(c.sx) + x, int(c.sy) + y))
            << c.sx << c.sy << c.dx << c.dy;
      }
  }
}

TEST(BitmapDataDraw, CopyPixelsIntoAnOpaqueSurfaceForcesAlpha) {
  BitmapData src(2, 1, true, 0x00FF0000);
  BitmapData dst(2, 1, false, 0);
  dst.copyPixels(src, src.rect(), {0, 0});
  EXPECT_EQ(dst.getPixel32(1, 0), 0xFFFF0000u);
}

// Nearest sampling under moves, flips, half turns and other turns, with whole and fractional
// offsets and scales a hair from one, partly off the target: the same pixels as sampling each
// target pixel's centre through the inverse matrix and blending one pixel at a time.
TEST(BitmapDataDraw, NearestSamplingMatchesEachPixelsCentre) {
  struct Case {
    const char* name;
    double sx, sy, angle, tx, ty;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {"move", 1, 1, 0, 3, 2},
      {"move by halves", 1, 1, 0, -5.5, 1.5},
      {"move by fractions", 1, 1, 0, 2.3, 1.7},
      {"move by a hair", 1, 1, 0, 4.0000001, -2.9999999},
      {"flip across", -1, 1, 0, 10, 0},
      {"flip down", 1, -1, 0, 0, 12},
      {"half turn", 1, 1, pi, 16, 12},
      {"flip and half turn", -1, 1, pi, 4, 11},
      {"flip, half turn, off the top left", 1, -1, pi, -6, -3},
      {"off the bottom right", 1, 1, 0, 14, 9},
      {"scale a hair above one", 1.0001, 1, 0, 1, 1},
      {"scale a hair above one, at a pixel edge", 1.0001, 1.0001, 0, 2.49995, 1.49995},
      {"scale a hair below one, flipped", -0.9999, 1, 0, 15, 2},
      {"scale too far from one", 1.07, 0.93, 0, 1, 1},
      {"quarter turn", 1, 1, pi / 2, 12, 0},
      {"far off", 1, 1, 0, 1e12, 3},
      // Turns read each pixel's centre through the inverse matrix, several pixels at a time.
      {"turned 4 degrees", 1, 1, 4 * pi / 180, 3.3, -1.2},
      {"turned back 30 degrees, scaled", 1.3, 0.8, -pi / 6, 4, 6},
      {"turned 77 degrees, flipped", -1, 1, 77 * pi / 180, 12, -2},
      {"turned, partly off the left", 1.7, 1.7, 0.3, -9.5, 1},
      {"turned, far off", 1, 1, 0.3, -1e9, 5},
  };
  std::mt19937 rng(5);
  for (const bool transparentSource : {true, false}) {
    for (const bool transparentTarget : {true, false}) {
      BitmapData src(13, 9, transparentSource, 0);
      for (uint32_t& p : std::span(src.pixels(), 13 * 9)) {
        p = rng();
        if (rng() % 4 == 0) p &= 0x00FFFFFFu;  // some clear pixels
        if (rng() % 4 == 0) p |= 0xFF000000u;  // some opaque ones
      }
      for (const Case& c : cases) {
        BitmapData dst(19, 14, transparentTarget, 0);
        for (uint32_t& p : std::span(dst.pixels(), 19 * 14)) {
          p = rng();
          if (!transparentTarget) p |= 0xFF000000u;
        }
        BitmapData expected(dst);
        Matrix m;
        m.scale(c.sx, c.sy);
        m.rotate(c.angle);
        m.translate(c.tx, c.ty);
        const Matrix inv = m.inverted();
        for (int y = 0; y < 14; ++y) {
          for (int x = 0; x < 19; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double u = inv.a * cx + inv.c * cy + inv.tx;
            const double v = inv.b * cx + inv.d * cy + inv.ty;
            if (!(u >= 0 && v >= 0 && u < 13 && v < 9)) continue;
            uint32_t s = src.pixels()[size_t(int(v)) * 13 + size_t(int(u))];
            if (!transparentSource) s |= 0xFF000000u;
            uint32_t& d = expected.pixels()[size_t(y) * 19 + size_t(x)];
            d = BitmapData::blend(d, s, !transparentTarget);
          }
        }
        dst.draw(src, &m);
        for (int i = 0; i < 19 * 14; ++i) {
          ASSERT_EQ(dst.pixels()[i], expected.pixels()[i])
              << c.name << " at " << i % 19 << "," << i / 19 << " source "
              << (transparentSource ? "see-through" : "opaque") << ", target "
              << (transparentTarget ? "see-through" : "opaque");
        }
      }
    }
  }
}
