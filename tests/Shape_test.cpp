#include "platform/Shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Geom.h"
#include "tests/support/GridSteps.h"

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

// A shape drawn over a picture gives, pixel by pixel, what its own pixels (drawn over nothing)
// give blended over that picture: the edges' pixels are blended in groups where the picture is
// opaque, one by one where it is not, and each must land on its own pixel. Over an opaque
// picture, a see-through one whose pixels are all opaque, and one with some see-through pixels;
// each shape drawn three times: rasterised, rasterised and its spans kept, then from those.
TEST(Shape, OverAPictureItsPixelsBlendAsTheyAreDrawnAlone) {
  constexpr int kSize = 64;
  auto build = [](Shape& shape, int which) {
    auto& g = shape.graphics;
    switch (which) {
      case 0:  // a thin ring: one-pixel spans all round
        g.lineStyle(1, 0x40C020, 0.8);
        g.drawCircle(31.3, 30.7, 24.6);
        break;
      case 1:  // a filled disc: edges and long inner spans
        g.beginFill(0xE02080, 0.6);
        g.drawCircle(33.2, 31.9, 21.3);
        g.endFill();
        break;
      case 2:  // a thick outline with slanted edges
        g.lineStyle(3.5, 0x2060FF);
        g.moveTo(5.3, 9.1);
        g.lineTo(58.4, 20.6);
        g.lineTo(30.2, 57.7);
        g.lineTo(5.3, 9.1);
        break;
      default:  // a long thin line, nearly flat
        g.lineStyle(1.3, 0xFFFFFF, 0.9);
        g.moveTo(1.5, 40.2);
        g.lineTo(62.7, 47.9);
        break;
    }
  };
  std::mt19937 rng(11);
  for (int which = 0; which < 4; ++which) {
    Shape alone;
    build(alone, which);
    BitmapData clear(kSize, kSize, true, 0);
    clear.draw(alone);
    for (int picture = 0; picture < 3; ++picture) {
      const bool transparent = picture > 0;
      BitmapData target(kSize, kSize, transparent, 0);
      for (uint32_t& p : std::span(target.pixels(), size_t(kSize * kSize))) {
        p = rng() | 0xFF000000u;
        if (picture == 2 && rng() % 5 == 0) p &= 0x7FFFFFFFu;
      }
      const BitmapData before(target);
      Shape shape;
      build(shape, which);
      for (int time = 0; time < 3; ++time) {
        BitmapData got(before);
        got.draw(shape);
        for (int i = 0; i < kSize * kSize; ++i) {
          const uint32_t want =
              BitmapData::blend(before.pixels()[i], clear.pixels()[i], !transparent);
          ASSERT_EQ(got.pixels()[i], want)
              << "shape " << which << ", picture " << picture << ", time " << time << ", at "
              << i % kSize << "," << i / kSize;
        }
      }
    }
  }
}

namespace {

// Seeded random places and polygons on a W x H target.
struct Scatter {
  std::mt19937 rng;
  int W, H;

  double u(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  // A polygon of the corners, each within reach of a centre on the target.
  void polygon(platform::Graphics& g, int corners, double reach) {
    const double cx = u(0, W), cy = u(0, H);
    g.moveTo(cx + u(-reach, reach), cy + u(-reach, reach));
    for (int i = 1; i < corners; ++i) g.lineTo(cx + u(-reach, reach), cy + u(-reach, reach));
  }
};

// The closed outline of a box.
void drawBox(platform::Graphics& g, double x, double y, double w, double h) {
  g.moveTo(x, y);
  g.lineTo(x + w, y);
  g.lineTo(x + w, y + h);
  g.lineTo(x, y + h);
  g.lineTo(x, y);
}

std::string hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", pixel);
  return text;
}

// A W x H opaque picture whose pixels differ from their neighbours.
BitmapData busyPicture(int W, int H) {
  BitmapData picture(W, H, false, 0);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) picture.setPixel32(x, y, 0xFF000000u | uint32_t(x * 613 + y * 97));
  }
  return picture;
}

// The shape drawn over the picture under each clip: every pixel inside the clip as the shape
// draws it there without one, every other pixel as the picture has it. Leaves the shape
// without a clip.
testing::AssertionResult clipsHold(Shape& shape, const BitmapData& picture,
                                   std::span<const platform::PixelBox> clips) {
  const int W = picture.width(), H = picture.height();
  shape.clip.reset();
  BitmapData whole(picture);
  whole.draw(shape);
  for (const platform::PixelBox& clip : clips) {
    shape.clip = clip;
    BitmapData part(picture);
    part.draw(shape);
    shape.clip.reset();
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
        const BitmapData& expected = inside ? whole : picture;
        if (part.getPixel32(x, y) != expected.getPixel32(x, y)) {
          return testing::AssertionFailure()
                 << "clip " << clip.x0 << "," << clip.y0 << " " << clip.x1 << "," << clip.y1
                 << ", pixel " << x << "," << y << (inside ? " inside" : " outside") << ": drawn "
                 << hex(part.getPixel32(x, y)) << ", expected " << hex(expected.getPixel32(x, y));
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace

// A clip leaves every pixel inside it as the shape draws it without one, and every other pixel
// as it was: fills and strokes, circles, boxes on whole pixels and between them, and shapes far
// larger than the target (cut near it), each crossing the clips' edges, over a picture.
TEST(Shape, AClipDrawsThePixelsInsideItAsWithoutItAndNoOthers) {
  constexpr int W = 400, H = 200;
  const platform::PixelBox clips[] = {
      {100, 50, 300, 150}, {0, 0, W, 1}, {217, 0, 218, H}, {-50, -50, 40, 30}, {0, 0, W, H}};
  Scatter s{std::mt19937(7), W, H};
  const struct {
    const char* name;
    std::function<void(platform::Graphics&)> draw;
  } cases[] = {
      {"filled circle",
       [&](platform::Graphics& g) {
         g.beginFill(0x30C060, 0.7);
         g.drawCircle(s.u(-100, W + 100), s.u(-100, H + 100), s.u(2, 300));
       }},
      {"ring",
       [&](platform::Graphics& g) {
         g.lineStyle(2, 0xE04010);
         g.drawCircle(s.u(-100, W + 100), s.u(-100, H + 100), s.u(2, 300));
       }},
      {"filled polygon",
       [&](platform::Graphics& g) {
         g.beginFill(0x2040F0, 0.7);
         s.polygon(g, 6, 400);
       }},
      {"polygon far larger than the target",
       [&](platform::Graphics& g) {
         g.beginFill(0xF0F020, 0.7);
         s.polygon(g, 4, 30000);
       }},
      {"stroked polygon far larger than the target",
       [&](platform::Graphics& g) {
         g.lineStyle(2, 0x802080);
         s.polygon(g, 7, 20000);
       }},
      {"box between pixels",
       [&](platform::Graphics& g) {
         const double x = s.u(-50, W), y = s.u(-50, H), w = s.u(1, 300), h = s.u(1, 200);
         g.beginFill(0x10A0A0, 0.7);
         drawBox(g, x, y, w, h);
       }},
      {"box on whole pixels",
       [&](platform::Graphics& g) {
         const double x = std::floor(s.u(-50, W)), y = std::floor(s.u(-50, H));
         const double w = std::floor(s.u(1, 300)), h = std::floor(s.u(1, 200));
         g.beginFill(0xA0A010, 0.7);
         drawBox(g, x, y, w, h);
       }},
  };

  const BitmapData picture = busyPicture(W, H);
  for (const auto& c : cases) {
    for (int n = 0; n < 12; ++n) {
      Shape shape;
      c.draw(shape.graphics);
      ASSERT_TRUE(clipsHold(shape, picture, clips)) << c.name << " " << n;
    }
  }
}

// The same for fills too large for one outline or too costly for the rasteriser whole, which
// are filled in pieces: the pieces are those of the shape without the clip, so that the pixels
// inside it come out the same. Fills of more corners than an outline holds, smooth and with many
// short steep edges on every row, and of many long edges.
TEST(Shape, AClipDrawsThePixelsOfAFillInPiecesAsWithoutIt) {
  constexpr int W = 400, H = 200;
  // Across the middle, along the top row, down one column, over a corner and beyond it, the
  // lower rows, the whole target.
  const platform::PixelBox clips[] = {{103, 51, 300, 157}, {0, 0, W, 1},  {217, 0, 218, H},
                                      {-50, -50, 40, 28},  {0, 66, W, H}, {0, 0, W, H}};
  Scatter s{std::mt19937(11), W, H};
  const struct {
    const char* name;
    std::function<void(platform::Graphics&)> draw;
  } cases[] = {
      {"wavy circle of 40,000 corners",
       [&](platform::Graphics& g) {
         constexpr int kCorners = 40000;
         const double cx = s.u(-50, W + 50), cy = s.u(-50, H + 50), r = s.u(20, 300);
         const double waves = std::floor(s.u(3, 40)), depth = s.u(0, 0.1);
         g.beginFill(0xC03070, 0.7);
         for (int i = 0; i < kCorners; ++i) {
           const double a = 2 * std::numbers::pi * i / kCorners;
           const double rr = r * (1 + depth * std::sin(waves * a));
           const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
           i == 0 ? g.moveTo(x, y) : g.lineTo(x, y);
         }
       }},
      {"comb of 40,000 corners",
       [&](platform::Graphics& g) {
         // Teeth a few pixels high, across the target and back, row after row of them: short
         // steep edges, many crossing every row, but not so many that they cost the rasteriser
         // too much whole.
         constexpr int kRows = 40, kTeeth = 500;
         const double left = s.u(-20, 20), top = s.u(-20, 20), high = s.u(2, 4);
         const double across = s.u(W - 40, W + 40) / (2 * kTeeth);
         const double down = s.u(H - 40, H + 40) / kRows;
         g.beginFill(0x70C030, 0.7);
         for (int row = 0; row < kRows; ++row) {
           for (int i = 0; i < 2 * kTeeth; ++i) {
             const int along = row % 2 ? 2 * kTeeth - 1 - i : i;
             const double x = left + along * across, y = top + row * down + (i % 2 ? high : 0);
             row == 0 && i == 0 ? g.moveTo(x, y) : g.lineTo(x, y);
           }
         }
       }},
      {"star of 2,000 long spikes",
       [&](platform::Graphics& g) {
         constexpr int kSpikes = 1000;
         const double cx = s.u(0, W), cy = s.u(0, H), outer = s.u(100, 400), inner = s.u(1, 5);
         const double turn = s.u(0, 1);
         g.beginFill(0x3070C0, 0.7);
         for (int i = 0; i < 2 * kSpikes; ++i) {
           const double a = std::numbers::pi * (i + turn) / kSpikes, r = i % 2 ? inner : outer;
           const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
           i == 0 ? g.moveTo(x, y) : g.lineTo(x, y);
         }
       }},
  };
  const BitmapData picture = busyPicture(W, H);
  for (const auto& c : cases) {
    for (int n = 0; n < 4; ++n) {
      Shape shape;
      c.draw(shape.graphics);
      ASSERT_TRUE(clipsHold(shape, picture, clips)) << c.name << " " << n;
    }
  }
}

// The same for the stroke of a convex polygon of so many corners that its ring less its hole is
// filled in pieces: the polygon whose sides are every step (a, b) of the rasteriser's grid (a
// 64th of a pixel) with no common factor and |a|, |b| <= 67, in the order of their angles, more
// than 10,700 corners and about 2,950 pixels across, about the middle of a target that it
// overreaches on every side by less than the 512 pixels it would be cut at. (It takes a while to
// draw: three clips, each of which cuts it otherwise than the whole target.)
TEST(Shape, AClipDrawsThePixelsOfAStrokeInPiecesAsWithoutIt) {
  constexpr int kReach = 67, kSide = 2000;
  const platform::PixelBox clips[] = {
      {503, 501, 1500, 1507}, {1017, 0, 1018, kSide}, {0, 666, kSide, kSide}};
  const std::vector<std::pair<int, int>> steps = testsupport::convexGridSteps(kReach);
  ASSERT_GT(steps.size(), 10700u);  // a ring and a hole of more than 32,000 points
  // The corners in 64ths of a pixel, and their box.
  std::vector<std::pair<long, long>> corners;
  long x = 0, y = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& [a, b] : steps) {
    corners.push_back({x, y});
    x += a;
    y += b;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  // Moved by whole 64ths of a pixel (the corners stay on the grid), into the target's middle.
  const long left = kSide / 2 * 64 + 17 - (x0 + x1) / 2, top = kSide / 2 * 64 + 41 - (y0 + y1) / 2;
  ASSERT_GT(std::min(left + x0, top + y0), -512 * 64);
  ASSERT_LT(std::max(left + x1, top + y1), (kSide + 512) * 64);
  Shape shape;
  auto& g = shape.graphics;
  g.lineStyle(3, 0x60C0F0, 0.8);
  g.moveTo((left + corners[0].first) / 64.0, (top + corners[0].second) / 64.0);
  for (size_t i = 1; i <= corners.size(); ++i) {
    const auto& [cx, cy] = corners[i % corners.size()];
    g.lineTo((left + cx) / 64.0, (top + cy) / 64.0);
  }
  ASSERT_TRUE(clipsHold(shape, busyPicture(kSide, kSide), clips));
}
