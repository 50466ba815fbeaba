/*
 * Checks the rules of the pixel surface one behaviour per test. Opaque surfaces force full alpha
 * on every write, while transparent ones keep the colour of a clear pixel. Reads outside the
 * surface give 0 and writes outside do nothing, and empty or oversized sizes are refused. Copying
 * and drawing are checked through exact pixel values: clipping that keeps source and target in
 * step, plain copy against merge, straight-alpha blending, nearest sampling through a matrix with
 * a colour transform, and a disposed surface that ignores every call.
 */
#include "platform/BitmapData.h"

#include <gtest/gtest.h>

#include "platform/Error.h"

using platform::BitmapData;
using platform::ColorTransform;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

TEST(BitmapData, OpaqueSurfaceForcesAlphaOnEveryWrite) {
  BitmapData bmp(4, 3, false, 0x00123456);
  EXPECT_EQ(bmp.getPixel32(0, 0), 0xFF123456u);
  bmp.setPixel32(1, 1, 0x00ABCDEF);
  EXPECT_EQ(bmp.getPixel32(1, 1), 0xFFABCDEFu);
  // The rectangle runs past the right and bottom edges, so only x 2 to 3 and y 0 to 2 are filled,
  // and the colour's alpha of 0x10 becomes 0xFF; column 1 keeps the fill colour.
  bmp.fillRect({2, 0, 5, 5}, 0x10000001);
  EXPECT_EQ(bmp.getPixel32(3, 2), 0xFF000001u);
  EXPECT_EQ(bmp.getPixel32(1, 2), 0xFF123456u);
}

TEST(BitmapData, TransparentPixelKeepsItsColour) {
  BitmapData bmp(2, 2, true, 0);
  bmp.setPixel32(0, 0, 0x00FF0000);
  EXPECT_EQ(bmp.getPixel32(0, 0), 0x00FF0000u);
  EXPECT_EQ(bmp.getPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp.getPixel32(5, 5), 0u);  // outside reads 0
  bmp.setPixel32(-1, 0, 0xFFFFFFFF);    // outside writes nothing
}

TEST(BitmapData, FillRectOutsideTheSurfaceFillsNothing) {
  // Rectangles that start past an edge, or end before the first pixel, leave every pixel alone.
  const Rectangle outside[] = {{3, 0, 2, 2},  {7, 1, 1, 1},  {0, 3, 2, 2},
                               {-5, 0, 2, 2}, {0, -4, 1, 2}, {5, 5, 1, 1}};
  for (const Rectangle& r : outside) {
    BitmapData bmp(3, 3, true, 0);
    bmp.fillRect(r, 0xFFFFFFFF);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.getPixel32(x, y), 0u) << r.x << "," << r.y;
  }
}

TEST(BitmapData, RefusesEmptyOrHugeSizes) {
  EXPECT_THROW(BitmapData(0, 5), platform::ArgumentError);
  EXPECT_THROW(BitmapData(5, -1), platform::ArgumentError);
  // Each side on its own is positive; only the area, 2^40 pixels, makes this size fail.
  EXPECT_THROW(BitmapData(1 << 20, 1 << 20), platform::ArgumentError);
}

TEST(BitmapData, CopyPixelsClipsNegativeDestinationKeepingCorrespondence) {
  BitmapData src(4, 4, true, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel32(x, y, 0xFF000000u | uint32_t(y * 16 + x));
  BitmapData dst(4, 4, true, 0);
  // Destination (-1, -2) drops the first source column and two rows, so target (x, y) shows source
  // (x + 1, y + 2): (0,0) gets (1,2), (2,1) gets (3,3), and only a 3x2 block lands.
  dst.copyPixels(src, src.rect(), Point{-1, -2});
  EXPECT_EQ(dst.getPixel32(0, 0), 0xFF000000u | (2 * 16 + 1));
  EXPECT_EQ(dst.getPixel32(2, 1), 0xFF000000u | (3 * 16 + 3));
  EXPECT_EQ(dst.getPixel32(3, 0), 0u);  // beyond the source's right edge
  EXPECT_EQ(dst.getPixel32(0, 2), 0u);
}

TEST(BitmapData, CopyPixelsPlainCopyKeepsAlphaMergeBlends) {
  BitmapData src(1, 1, true, 0x80FFFFFF);
  BitmapData plain(1, 1, true, 0xFF000000);
  plain.copyPixels(src, src.rect(), Point{0, 0});
  EXPECT_EQ(plain.getPixel32(0, 0), 0x80FFFFFFu);
  BitmapData merged(1, 1, true, 0xFF000000);
  // With merge the half-white source is blended over opaque black: alpha 0x80 of 0xFF gives 0x80
  // in each channel, and the alpha stays 0xFF.
  merged.copyPixels(src, src.rect(), Point{0, 0}, true);
  EXPECT_EQ(merged.getPixel32(0, 0), 0xFF808080u);
}

TEST(BitmapData, BlendOverTransparentKeepsStraightColour) {
  // Half red over nothing stays half red, not half-dark red.
  EXPECT_EQ(BitmapData::blend(0x00000000u, 0x80FF0000u, false), 0x80FF0000u);
  // Opaque target stays opaque.
  EXPECT_EQ(BitmapData::blend(0xFF000000u, 0x80FFFFFFu, true) >> 24, 0xFFu);
  // Fully transparent source leaves the destination alone.
  EXPECT_EQ(BitmapData::blend(0x12345678u, 0x00FFFFFFu, false), 0x12345678u);
}

TEST(BitmapData, DrawThroughMatrixSamplesNearestAndAppliesColourTransform) {
  BitmapData src(2, 1, true, 0);
  src.setPixel32(0, 0, 0xFFFF0000);
  src.setPixel32(1, 0, 0xFF00FF00);
  BitmapData dst(4, 2, false, 0);
  Matrix m;
  // Scale 2 turns each source pixel into a 2x2 block, so target columns 0 and 1 are red and
  // columns 2 and 3 are green.
  m.scale(2, 2);
  dst.draw(src, &m);
  EXPECT_EQ(dst.getPixel32(1, 1), 0xFFFF0000u);
  EXPECT_EQ(dst.getPixel32(2, 0), 0xFF00FF00u);
  ColorTransform ct;
  ct.greenMultiplier = 0.5;
  ct.alphaMultiplier = 1;
  BitmapData dst2(2, 1, false, 0);
  // With no matrix, source (1,0) lands on target (1,0); green 0xFF times 0.5 gives 0x7F, so the
  // product is rounded down.
  dst2.draw(src, nullptr, &ct);
  EXPECT_EQ(dst2.getPixel32(1, 0), 0xFF007F00u);
}

TEST(BitmapData, DrawRotatedHalfTurnFlipsExactly) {
  BitmapData src(3, 2, true, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.setPixel32(x, y, 0xFF000000u | uint32_t(y * 3 + x + 1));
  BitmapData dst(3, 2, true, 0);
  Matrix m;
  // Scale (-1,-1) and then translate (3,2) mirror the picture within its own box, so target (x, y)
  // shows source (2 - x, 1 - y).
  m.scale(-1, -1);
  m.translate(3, 2);
  dst.draw(src, &m);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.getPixel32(x, y), src.getPixel32(2 - x, 1 - y)) << x << "," << y;
}

TEST(BitmapData, DisposedSurfaceIsInert) {
  BitmapData bmp(2, 2);
  bmp.dispose();
  // After dispose the width is 0, the writes below must be ignored without throwing, and the read
  // gives 0.
  EXPECT_EQ(bmp.width(), 0);
  bmp.setPixel32(0, 0, 1);
  bmp.fillRect({0, 0, 2, 2}, 1);
  EXPECT_EQ(bmp.getPixel32(0, 0), 0u);
}
