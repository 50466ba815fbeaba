// A shape drawn again at a whole-pixel offset may blend the coverage it had before instead of
// rasterising its outline again: the pictures must be bit for bit the ones each shape gives when
// drawn by a Graphics of its own, which has drawn nothing before it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Geom.h"
#include "platform/Shape.h"
#include "platform/raster/BandPool.h"

using platform::BitmapData;
using platform::Graphics;
using platform::Matrix;
using platform::Shape;

namespace {

constexpr int kWidth = 160, kHeight = 120;

enum class Kind { Fill, Ring, FillAndRing, Triangle, Polyline };

struct Draw {
  Kind kind;
  double x, y;
  double size;  // radius, or half the width of the triangle and polyline
  double thickness = 1;
  uint32_t color = 0x3366CC;
  double alpha = 0.6;
};

struct Case {
  std::string name;
  std::vector<Draw> draws;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The draw's path, about (cx, cy).
void build(Graphics& g, const Draw& d, double cx, double cy) {
  const double s = d.size;
  switch (d.kind) {
    case Kind::Fill:
      g.beginFill(d.color, d.alpha);
      g.drawCircle(cx, cy, s);
      g.endFill();
      break;
    case Kind::Ring:
      g.lineStyle(d.thickness, d.color, d.alpha);
      g.drawCircle(cx, cy, s);
      break;
    case Kind::FillAndRing:
      g.lineStyle(d.thickness, d.color ^ 0xFFFFFF, d.alpha);
      g.beginFill(d.color, d.alpha);
      g.drawCircle(cx, cy, s);
      g.endFill();
      break;
    case Kind::Triangle:
      g.beginFill(d.color, d.alpha);
      g.moveTo(cx - s, cy + s * 0.7);
      g.lineTo(cx + s * 0.9, cy + s * 0.6);
      g.lineTo(cx + s * 0.1, cy - s);
      g.endFill();
      break;
    case Kind::Polyline:  // through the stroker: round joins and caps
      g.lineStyle(d.thickness, d.color, d.alpha);
      g.moveTo(cx - s, cy);
      g.lineTo(cx - s * 0.3, cy - s * 0.8);
      g.lineTo(cx + s * 0.2, cy + s * 0.5);
      g.lineTo(cx + s, cy - s * 0.4);
      break;
  }
}

// Draws the path at (d.x, d.y): moved there by the matrix, as the toy draws, or with its
// coordinates there.
void drawInto(BitmapData& bmp, Shape& shape, const Draw& d, bool byMatrix) {
  shape.graphics.clear();
  if (byMatrix) {
    build(shape.graphics, d, 0, 0);
    const Matrix m{1, 0, 0, 1, d.x, d.y};
    bmp.draw(shape, &m);
  } else {
    build(shape.graphics, d, d.x, d.y);
    bmp.draw(shape);
  }
}

// The grid of small circles of the toy's pattern background, at one fraction of a pixel.
Case pattern() {
  Case c{"Pattern", {}};
  const double ox = std::fmod(1234.37, 20.0), oy = std::fmod(-87.61, 20.0);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 10; ++i) c.draws.push_back({Kind::Fill, ox + 20 * i, oy + 20 * j, 8});
  }
  return c;
}

// One shape at whole-pixel steps, then at fractions of a pixel, overlapping one another.
Case steps(Kind kind, double size, double thickness) {
  Case c{"Steps", {}};
  for (int k = 0; k < 12; ++k) {
    c.draws.push_back({kind, 40.3 + k * 3, 30.55 + k * 2, size, thickness});
  }
  const double fractions[] = {0.1, 1.0 / 64, 1.0 / 128, 0.5, 1.0 / 3, 0.999, 1.001};
  for (double f : fractions) {
    for (int k = 0; k < 6; ++k) {
      c.draws.push_back({kind, 60.3 + k * f + (k % 2) * 7, 80.55 + k * f, size, thickness});
      c.draws.push_back({kind, 60.3 + 7 * (k % 2), 80.55 + k * f, size, thickness});
    }
  }
  return c;
}

// A shape moved by whole pixels from beyond each edge of the target into it (cut by the edge the
// first times it is drawn), then drawn whole and moved by whole and half pixels across each edge.
Case edges(Kind kind, double size) {
  Case c{"Edges", {}};
  const int reach = int(size) + 4;
  for (int k = -reach; k <= reach; ++k) {
    c.draws.push_back({kind, k + 0.1, 30.2, size, 2});
    c.draws.push_back({kind, kWidth - k + 0.3, 40.4, size, 2});
    c.draws.push_back({kind, 70.5, k + 0.6, size, 2});
    c.draws.push_back({kind, 80.7, kHeight - k + 0.9, size, 2});
  }
  const double fx = 0.375, fy = 0.8125;
  c.draws.push_back({kind, 50 + fx, 50 + fy, size, 2});
  for (int k = -reach; k <= reach; ++k) {
    for (double half : {0.0, 0.5}) {
      c.draws.push_back({kind, k + fx + half, 40 + k + fy, size, 2});
      c.draws.push_back({kind, kWidth + k + fx + half, 60 + fy, size, 2});
      c.draws.push_back({kind, 30 + k + fx, k + fy + half, size, 2});
      c.draws.push_back({kind, 90 + fx, kHeight + k + fy + half, size, 2});
      c.draws.push_back({kind, kWidth + k + fx, kHeight + k + fy, size, 2});
    }
  }
  return c;
}

// The same outlines in other colours and alphas, filled and outlined in turn.
Case colours() {
  Case c{"Colours", {}};
  const uint32_t colors[] = {0xFF0000, 0x00FF80, 0x102030, 0xFFFFFF};
  const double alphas[] = {1.0, 0.25, 0.7, 0.01};
  for (int k = 0; k < 16; ++k) {
    const Kind kind = k % 3 == 0 ? Kind::Ring : k % 3 == 1 ? Kind::Fill : Kind::FillAndRing;
    c.draws.push_back(
        {kind, 20.7 + k * 7, 60.2 + (k % 4), 9, double(k % 4), colors[k % 4], alphas[(k / 4) % 4]});
  }
  return c;
}

std::vector<Case> cases() {
  std::vector<Case> all{pattern(), colours()};
  auto add = [&](Case c, const std::string& what) {
    c.name += what;
    all.push_back(std::move(c));
  };
  add(steps(Kind::Fill, 8, 1), "Fill");
  add(steps(Kind::Ring, 6.5, 0), "HairlineRing");
  add(steps(Kind::Ring, 10, 3.5), "ThickRing");
  add(steps(Kind::FillAndRing, 5, 2), "FillAndRing");
  add(steps(Kind::Triangle, 9, 1), "Triangle");
  add(steps(Kind::Polyline, 9, 2.5), "Polyline");
  add(edges(Kind::Fill, 8), "Fill");
  add(edges(Kind::Ring, 12), "Ring");
  add(edges(Kind::Triangle, 10), "Triangle");
  add(edges(Kind::Polyline, 10), "Polyline");
  return all;
}

class ShapeReuse : public testing::TestWithParam<Case> {};

// Draws the case's shapes through one Shape and each through a Shape of its own, on targets of
// the given size; a message naming the first pixel that differs, empty when none does.
std::string compare(const Case& c, bool transparent, bool byMatrix, int width = kWidth,
                    int height = kHeight) {
  const uint32_t background = transparent ? 0x40806040u : 0xFF204060u;
  BitmapData reused(width, height, transparent, background);
  BitmapData fresh(width, height, transparent, background);
  Shape shape;
  for (const Draw& d : c.draws) {
    drawInto(reused, shape, d, byMatrix);
    Shape own;
    drawInto(fresh, own, d, byMatrix);
  }
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (reused.getPixel32(x, y) != fresh.getPixel32(x, y) && differ++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (differ == 0) return "";
  return std::to_string(differ) + " pixels differ, " + (transparent ? "see-through" : "opaque") +
         (byMatrix ? ", moved by the matrix" : ", at its coordinates") + ": first at " +
         std::to_string(firstX) + "," + std::to_string(firstY);
}

TEST_P(ShapeReuse, ReusedCoverageGivesTheSamePixels) {
  for (bool transparent : {false, true}) {
    for (bool byMatrix : {true, false}) EXPECT_EQ(compare(GetParam(), transparent, byMatrix), "");
  }
}

// Pictures drawn one after the other, as the toy draws them: most shapes stay where they were,
// some shake by whole pixels, some move by fractions of one; small ones and large ones (drawn in
// bands), whole ones and ones cut by each edge. With one thread and with several.
TEST(ShapeReuseAcrossPictures, StillAndMovingShapesGiveTheSamePixels) {
  struct Still {
    Kind kind;
    double x, y, size, thickness;
  };
  const Still still[] = {
      {Kind::Ring, 40.3, 50.7, 12, 1},      {Kind::Fill, 100.45, 30.2, 9, 1},
      {Kind::Ring, 80.1, 60.6, 70, 1},      {Kind::Fill, 75.5, 55.25, 68, 1},
      {Kind::Ring, 2.3, 60.8, 20, 2},       {Kind::Ring, 158.6, 10.1, 25, 1},
      {Kind::Fill, 90.2, 118.9, 15, 1},     {Kind::Triangle, 20.7, 100.2, 18, 1},
      {Kind::Polyline, 130.4, 90.6, 16, 3}, {Kind::FillAndRing, 60.9, 20.4, 11, 2},
      {Kind::Ring, 80.5, -5.5, 90, 1},
  };
  Case c{"Pictures", {}};
  for (int picture = 0; picture < 5; ++picture) {
    int k = 0;
    for (const Still& s : still) {
      Draw d{s.kind, s.x, s.y, s.size, s.thickness};
      d.color = 0x102040u * uint32_t(k + 1);
      if (k % 3 == 1) {
        // Shaken by whole pixels, left and right, up and down.
        d.x += (picture * 7 % 5) - 2;
        d.y += (picture * 3 % 5) - 2;
      } else if (k % 5 == 4) {
        d.x += picture * 0.37;  // moving
      }
      c.draws.push_back(d);
      ++k;
    }
  }
  for (int threads : {1, 4}) {
    platform::setShapeWorkPerThread(1);  // bands however little there is to draw
    platform::setShapeThreads(threads);
    for (bool transparent : {false, true}) {
      EXPECT_EQ(compare(c, transparent, true), "") << threads << " threads";
    }
  }
  platform::setShapeThreads(0);
  platform::setShapeWorkPerThread(0);
}

// More shapes drawn again and again than the kept spans have room for: those kept are blended,
// the rest rasterised, and every picture stays right.
TEST(ShapeReuseAcrossPictures, MoreShapesThanRoomGiveTheSamePixels) {
  Case c{"Crowd", {}};
  constexpr int kShapes = 1800;
  for (int picture = 0; picture < 3; ++picture) {
    for (int k = 0; k < kShapes; ++k) {
      // Every one at its own fraction of a pixel: no two are the same outline.
      c.draws.push_back({Kind::Ring, 150 + (k % 64) / 64.0, 150 + (k / 64) / 64.0, 140, 1,
                         0x010203u * uint32_t(k % 80)});
    }
  }
  EXPECT_EQ(compare(c, false, true, 300, 300), "");
}

INSTANTIATE_TEST_SUITE_P(ShapeReuse, ShapeReuse, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

}  // namespace

namespace {

// A shape kept, then left unused while many others are drawn (long enough for it to be
// dropped), then drawn again: the same pixels as a fresh shape gives.
TEST(ShapeReuseAcrossPictures, AShapeDroppedAfterLongDisuseIsDrawnRight) {
  const Draw kept{Kind::Ring, 40.3, 30.6, 14, 2};
  BitmapData reused(kWidth, kHeight, false, 0xFF204060u);
  BitmapData fresh(kWidth, kHeight, false, 0xFF204060u);
  BitmapData elsewhere(kWidth, kHeight, false, 0xFF000000u);
  Shape shape;
  for (int k = 0; k < 3; ++k) drawInto(elsewhere, shape, kept, true);  // kept, then blended
  // Small dots, no two the same outline: each at one of the 4096 fractions of a pixel the
  // rasteriser tells apart, with a radius of its own for each round of them.
  for (int k = 0; k < 80000; ++k) {
    const Draw dot{Kind::Fill, 20 + (k % 64) / 64.0, 20 + (k / 64 % 64) / 64.0,
                   1.5 + (k / 4096) * 0.05};
    drawInto(elsewhere, shape, dot, true);
  }
  drawInto(reused, shape, kept, true);
  Shape own;
  drawInto(fresh, own, kept, true);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(reused.getPixel32(x, y), fresh.getPixel32(x, y)) << x << "," << y;
    }
  }
}

}  // namespace

namespace {

// Coverage kept for shapes that frames stop drawing goes after three seconds of frames (at 30
// a second), and all of it, the tables included, once nothing is drawn; shapes still drawn keep
// theirs, and a shape whose coverage went is drawn right again.
TEST(ShapeReuseAcrossPictures, KeptCoverageGoesWhenFramesStopDrawingIt) {
  BitmapData target(kWidth, kHeight, false, 0xFF204060u);
  Shape shape;
  auto drawAll = [&](int count) {
    for (int k = 0; k < count; ++k) {
      drawInto(target, shape, {Kind::Ring, 20.3 + k * 2, 30.6 + k, 14 + k * 0.37, 2}, true);
    }
  };
  for (int frame = 0; frame < 3; ++frame) {  // seen, kept, blended
    drawAll(12);
    shape.graphics.frameDone();
  }
  const size_t twelve = shape.graphics.keptBytes();
  ASSERT_GT(twelve, 0u);
  // Two seconds drawing the first three only: all are kept still.
  for (int frame = 0; frame < 60; ++frame) {
    drawAll(3);
    shape.graphics.frameDone();
  }
  EXPECT_EQ(shape.graphics.keptBytes(), twelve);
  // Two more: the other nine are gone.
  for (int frame = 0; frame < 60; ++frame) {
    drawAll(3);
    shape.graphics.frameDone();
  }
  const size_t three = shape.graphics.keptBytes();
  EXPECT_LT(three, twelve);
  EXPECT_GT(three, 0u);
  // Four seconds drawing nothing: nothing is kept.
  for (int frame = 0; frame < 120; ++frame) shape.graphics.frameDone();
  EXPECT_EQ(shape.graphics.keptBytes(), 0u);
  // And the shapes are drawn as a fresh shape draws them.
  const Draw again{Kind::Ring, 20.3 + 5 * 2, 30.6 + 5, 14 + 5 * 0.37, 2};
  BitmapData reused(kWidth, kHeight, false, 0xFF204060u);
  BitmapData fresh(kWidth, kHeight, false, 0xFF204060u);
  for (int k = 0; k < 2; ++k) drawInto(target, shape, again, true);  // seen, kept
  drawInto(reused, shape, again, true);                              // blended
  Shape own;
  drawInto(fresh, own, again, true);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(reused.getPixel32(x, y), fresh.getPixel32(x, y)) << x << "," << y;
    }
  }
}

// The program's loop ages every shape at once: each shape drops what it keeps three seconds of
// frames after it stops drawing it, and a shape still drawn keeps its own.
TEST(ShapeReuseAcrossPictures, EveryShapeAgesWithTheLoopsFrames) {
  BitmapData target(kWidth, kHeight, false, 0xFF204060u);
  Shape idle, busy;
  const Draw ring{Kind::Ring, 40.3, 50.6, 14.37, 2};
  for (int frame = 0; frame < 3; ++frame) {  // seen, kept, blended
    drawInto(target, idle, ring, true);
    drawInto(target, busy, ring, true);
    platform::shapesFrameDone();
  }
  ASSERT_GT(idle.graphics.keptBytes(), 0u);
  ASSERT_GT(busy.graphics.keptBytes(), 0u);
  for (int frame = 0; frame < 120; ++frame) {
    drawInto(target, busy, ring, true);
    platform::shapesFrameDone();
  }
  EXPECT_EQ(idle.graphics.keptBytes(), 0u);
  EXPECT_GT(busy.graphics.keptBytes(), 0u);
}

}  // namespace
