#include "platform/Shape.h"

#include <gtest/gtest.h>

#include "platform/BitmapData.h"
#include "platform/Geom.h"

using platform::BitmapData;
using platform::ColorTransform;
using platform::Matrix;
using platform::Shape;

TEST(Shape, LinesLieOverTheFillTheyAreDrawnWith) {
  Shape shape;
  auto& g = shape.graphics;
  g.lineStyle(2, 0xFF0000);
  g.beginFill(0x0000FF);
  g.moveTo(2, 2);
  g.lineTo(14, 2);
  g.lineTo(14, 14);
  g.lineTo(2, 14);
  g.lineTo(2, 2);
  g.endFill();
  BitmapData bmp(16, 16, true, 0);
  bmp.draw(shape);
  EXPECT_EQ(bmp.getPixel32(8, 8), 0xFF0000FFu);
  EXPECT_EQ(bmp.getPixel32(8, 1), 0xFFFF0000u);  // outer half of the line
  EXPECT_EQ(bmp.getPixel32(8, 2), 0xFFFF0000u);  // inner half, over the fill
  EXPECT_EQ(bmp.getPixel32(8, 3), 0xFF0000FFu);
  EXPECT_EQ(bmp.getPixel32(0, 0), 0u);
}

TEST(Shape, AFillClosesItselfAndMoveToStartsANewPart) {
  Shape shape;
  auto& g = shape.graphics;
  g.beginFill(0xFFFFFF);
  g.lineTo(4, 0);
  g.lineTo(4, 4);
  g.lineTo(0, 4);  // not back to the start: the fill closes the outline
  g.moveTo(10, 10);
  g.lineTo(14, 10);
  g.lineTo(14, 14);
  g.lineTo(10, 14);
  g.endFill();
  g.lineTo(20, 20);  // no line style: nothing
  BitmapData bmp(20, 20, true, 0);
  bmp.draw(shape);
  EXPECT_EQ(bmp.getPixel32(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(bmp.getPixel32(12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(bmp.getPixel32(7, 7), 0u);
  EXPECT_EQ(bmp.getPixel32(18, 18), 0u);
}

TEST(Shape, ClearEmptiesThePath) {
  Shape shape;
  shape.graphics.beginFill(0xFFFFFF);
  shape.graphics.drawCircle(5, 5, 4);
  shape.graphics.endFill();
  shape.graphics.clear();
  shape.graphics.lineTo(9, 9);  // no styles after clear
  BitmapData bmp(10, 10, true, 0);
  bmp.draw(shape);
  EXPECT_EQ(bmp.getPixel32(5, 5), 0u);
}

TEST(Shape, DrawnThroughAMatrixAndAColourTransform) {
  Shape shape;
  shape.graphics.beginFill(0xFFFFFF, 0.5);
  shape.graphics.drawCircle(0, 0, 2);
  shape.graphics.endFill();
  Matrix m;
  m.scale(3, 3);
  m.translate(10, 10);
  ColorTransform ct;
  ct.greenMultiplier = 0;
  BitmapData bmp(20, 20, true, 0);
  bmp.draw(shape, &m, &ct);
  EXPECT_EQ(bmp.getPixel32(10, 10), 0x80FF00FFu);
  EXPECT_EQ(bmp.getPixel32(14, 10), 0x80FF00FFu);  // the radius is 6 now
  EXPECT_EQ(bmp.getPixel32(17, 10), 0u);

  // Stretched: an ellipse 12 wide and 4 high.
  Matrix stretch;
  stretch.scale(3, 1);
  stretch.translate(10, 10);
  BitmapData ellipse(20, 20, true, 0);
  ellipse.draw(shape, &stretch);
  EXPECT_EQ(ellipse.getPixel32(14, 10) >> 24, 0x80u);
  EXPECT_EQ(ellipse.getPixel32(10, 13), 0u);
}

// Two rings in one outline where the inside of the first and the outside of the second have the
// same radius: the same circle turning both ways. Each keeps its own way, so the rings meet and
// the middle stays empty.
TEST(Shape, RingsSharingACircleKeepTheirHole) {
  Shape shape;
  auto& g = shape.graphics;
  g.lineStyle(4, 0xFFFFFF);
  g.drawCircle(16.5, 16.5, 12);  // from 10 to 14
  g.drawCircle(16.5, 16.5, 8);   // from 6 to 10
  BitmapData bmp(33, 33, true, 0);
  bmp.draw(shape);
  EXPECT_EQ(bmp.getPixel32(16, 16), 0u);                // the middle
  EXPECT_EQ(bmp.getPixel32(16 + 8, 16), 0xFFFFFFFFu);   // the second ring
  EXPECT_EQ(bmp.getPixel32(16 + 12, 16), 0xFFFFFFFFu);  // the first
  EXPECT_EQ(bmp.getPixel32(16 + 10, 16), 0xFFFFFFFFu);  // where they meet
}
