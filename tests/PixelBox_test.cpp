// The drawing helpers shared by surfaces, text fields and shapes: the pixels a real box or a
// transformed rectangle touches, one colour channel through a colour transform, and which
// matrices a picture can be drawn through.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Geom.h"
#include "platform/PixelBox.h"

namespace {

using platform::ColorTransform;
using platform::Matrix;
using platform::PixelBox;
using platform::Rectangle;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string text(const PixelBox& b) {
  std::ostringstream out;
  out << '{' << b.x0 << ',' << b.y0 << ',' << b.x1 << ',' << b.y1 << '}';
  return out.str();
}

TEST(PixelBox, ARealBoxTouchesThePixelsItReachesOnTheTarget) {
  struct Case {
    double x0, y0, x1, y1;
    PixelBox want;  // on a 10 x 8 target
  };
  for (const Case& c : std::vector<Case>{
           {0.5, 0.5, 2.5, 3.2, {0, 0, 3, 4}},
           {-5, -5, 3, 3, {0, 0, 3, 3}},
           {8.2, 1, 20, 2, {8, 1, 10, 2}},
           {3, 3, 3, 3, {}},    // no area, no pixel
           {10, 0, 12, 5, {}},  // beside the target
           {0, -4, 5, -0.5, {}},
           // Far beyond what an int holds: kept to the target before the conversion.
           {1e20, 0, 2e20, 5, {}},
           {-2e20, -2e20, 2e20, 2e20, {0, 0, 10, 8}},
           {-kInf, -kInf, kInf, kInf, {0, 0, 10, 8}},
           // An edge that is NaN leaves nothing, whichever it is.
           {kNaN, 0, 5, 5, {}},
           {0, kNaN, 5, 5, {}},
           {0, 0, kNaN, 5, {}},
           {0, 0, 5, kNaN, {}},
       }) {
    const PixelBox got = platform::pixelsTouched(c.x0, c.y0, c.x1, c.y1, 10, 8);
    EXPECT_EQ(got, c.want) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1 << " gave "
                           << text(got);
  }
}

TEST(PixelBox, ATransformedRectangleTouchesTheBoxOfItsCorners) {
  Matrix scaled;
  scaled.scale(2, 1.5);
  scaled.translate(1.5, 0);
  const Matrix turned{0, 1, -1, 0, 5, 1};  // (x, y) to (5 - y, 1 + x)
  // The first corner (2, 2) lands on a sum of opposite infinities: nothing is touched.
  const Matrix firstNaN{1e308, 0, -1e308, 1e-300, 0, 0};
  // Only the far corner of (0, 0, 2, 2) does: it is passed over, and the two other corners run
  // off to either side.
  const Matrix laterNaN = firstNaN;
  struct Case {
    Matrix m;
    Rectangle r;
    PixelBox want;  // on a 10 x 8 target
  };
  for (const Case& c : std::vector<Case>{
           {Matrix{}, {1, 2, 3, 4}, {1, 2, 4, 6}},
           {scaled, {0, 0, 3, 2}, {1, 0, 8, 3}},
           {turned, {1, 1, 2, 3}, {1, 2, 4, 4}},
           {scaled, {20, 0, 3, 2}, {}},
           {firstNaN, {2, 2, 1, 1}, {}},
           {laterNaN, {0, 0, 2, 2}, {0, 0, 10, 1}},
       }) {
    const PixelBox got = platform::pixelsTouched(c.m, c.r, 10, 8);
    EXPECT_EQ(got, c.want) << c.r.x << " " << c.r.y << " " << c.r.width << " " << c.r.height
                           << " gave " << text(got);
  }
}

TEST(PixelBox, AChannelIsTruncatedAndKeptTo0To255) {
  struct Case {
    uint32_t v;
    double multiplier, offset;
    uint32_t want;
  };
  for (const Case& c : std::vector<Case>{
           {100, 1.5, 0.9, 150},  // 150.9 truncated, not rounded
           {100, 1, 154.99, 254},
           {200, 2, 0, 255},
           {255, 1, 0.5, 255},
           {10, -1, 0, 0},
           {0, 1, -0.5, 0},
           {0, 1, 0.5, 0},
           {50, kNaN, 0, 0},
           {50, 1, kInf, 255},
           {50, 1, -kInf, 0},
           {50, kInf, -kInf, 0},  // NaN
       }) {
    EXPECT_EQ(ColorTransform::transformChannel(c.v, c.multiplier, c.offset), c.want)
        << c.v << " * " << c.multiplier << " + " << c.offset;
  }
}

TEST(PixelBox, EachChannelTakesItsOwnMultiplierAndOffset) {
  ColorTransform ct;
  ct.alphaMultiplier = 0.5;
  ct.redMultiplier = 2;
  ct.greenOffset = -16;
  ct.blueMultiplier = 0;
  ct.blueOffset = 7;
  EXPECT_EQ(ct.transformArgb(0x80402010u), 0x40801007u);
  // The top byte is not read, and the result has none.
  EXPECT_EQ(ct.transformRgb(0xFF402010u), 0x00801007u);
}

TEST(PixelBox, APictureIsDrawnOnlyThroughAFiniteInvertibleMatrix) {
  struct Case {
    Matrix m;
    bool want;
  };
  for (const Case& c : std::vector<Case>{
           {Matrix{}, true},
           {Matrix{2, 1, 1, 2, -3, 4}, true},
           {Matrix{0, 0, 0, 1, 0, 0}, false},            // singular
           {Matrix{1, 2, 2, 4, 0, 0}, false},            // singular
           {Matrix{1, 0, 0, 1, kInf, 0}, false},         // translation not finite
           {Matrix{1, 0, 0, 1, 0, kNaN}, false},         // translation not finite
           {Matrix{kNaN, 0, 0, 1, 0, 0}, false},         // a part of the linear map not finite
           {Matrix{1e200, 0, 0, 1e200, 0, 0}, false},    // the determinant overflows
           {Matrix{1e-200, 0, 0, 1e-200, 0, 0}, false},  // the determinant underflows to 0
       }) {
    EXPECT_EQ(c.m.isFiniteAndInvertible(), c.want)
        << c.m.a << " " << c.m.b << " " << c.m.c << " " << c.m.d << " " << c.m.tx << " " << c.m.ty;
  }
}

}  // namespace
