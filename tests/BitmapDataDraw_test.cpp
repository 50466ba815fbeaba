#include <gtest/gtest.h>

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
