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
