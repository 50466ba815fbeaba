#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "lanthorn/Col.h"
#include "lanthorn/Gfx.h"
#include "platform/BitmapData.h"

namespace Gfx = lanthorn::Gfx;
namespace Col = lanthorn::Col;
using platform::BitmapData;
using platform::BitmapDataPtr;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Edges that are not on whole pixels are sampled 15 rows to a pixel: partial coverage is
// exact to one fifteenth.
constexpr double kLevel = 255.0 / 15 + 1;

// Draws into small surfaces of its own; the flags are those of a normal rendered step.
class GfxShapes : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    Gfx::drawto = nullptr;
    Gfx::backbuffer = nullptr;
    Gfx::clearscreeneachframe = true;
    Gfx::skiprender = false;
    Gfx::drawingtoscreen = false;
    Gfx::shapematrix.identity();
    Gfx::set_linethickness(1);
  }

  // A transparent image, all 0, as the draw target.
  static BitmapDataPtr image(int w, int h) {
    Gfx::drawto = std::make_shared<BitmapData>(w, h, true, 0);
    return Gfx::drawto;
  }

  // An opaque black surface as the screen and the draw target.
  static BitmapDataPtr screen(int w, int h) {
    Gfx::backbuffer = std::make_shared<BitmapData>(w, h, false, 0);
    Gfx::drawto = Gfx::backbuffer;
    Gfx::drawingtoscreen = true;
    return Gfx::drawto;
  }

  static uint32_t alphaAt(const BitmapData& b, int x, int y) { return b.getPixel32(x, y) >> 24; }

  // The pixels as rows of '#' (opaque), '+' (partly covered) and '.' (untouched), for messages.
  static std::string picture(const BitmapData& b) {
    std::string s = "\n";
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const uint32_t a = alphaAt(b, x, y);
        s += a == 255 ? '#' : a ? '+' : '.';
      }
      s += '\n';
    }
    return s;
  }

  // Whether exactly the pixels of the rectangle hold value and every other pixel holds rest.
  static void expectRect(const BitmapData& b, int rx, int ry, int rw, int rh, uint32_t value,
                         uint32_t rest) {
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const bool in = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
        ASSERT_EQ(b.getPixel32(x, y), in ? value : rest) << "at " << x << "," << y << picture(b);
      }
    }
  }
};

}  // namespace

TEST_F(GfxShapes, WholePixelBoxCoversExactlyItsPixels) {
  auto img = image(12, 10);
  Gfx::fillbox(2, 3, 4, 2, 0xFF0000);
  expectRect(*img, 2, 3, 4, 2, 0xFFFF0000u, 0);

  auto scr = screen(12, 10);
  Gfx::fillbox(1, 1, 10, 8, 0x00FF00);
  expectRect(*scr, 1, 1, 10, 8, 0xFF00FF00u, 0xFF000000u);
}

TEST_F(GfxShapes, NegativeSizesExtendLeftAndUp) {
  auto a = image(12, 10);
  Gfx::fillbox(6, 5, -4, -2, 0x123456);
  expectRect(*a, 2, 3, 4, 2, 0xFF123456u, 0);

  for (double t : {1.0, 3.0}) {
    Gfx::set_linethickness(t);
    auto negative = image(60, 20);
    Gfx::drawbox(50, 15, -10, -10, 0xFFFFFF);
    auto positive = image(60, 20);
    Gfx::drawbox(40, 5, 10, 10, 0xFFFFFF);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(negative->getPixel32(x, y), positive->getPixel32(x, y))
            << "thickness " << t << " at " << x << "," << y;
      }
    }
    EXPECT_GT(alphaAt(*negative, 40, 10), 0u);
    EXPECT_EQ(alphaAt(*negative, 37, 10), 0u);
  }
}

TEST_F(GfxShapes, ThinDrawboxIsFourOnePixelBoxes) {
  for (double t : {1.0, 1.5}) {
    Gfx::set_linethickness(t);
    auto scr = screen(14, 9);
    Gfx::drawbox(0, 0, 10, 5, 0xFFFFFF, 0.5);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 14; ++x) {
        const bool border = x < 10 && y < 5 && (x == 0 || x == 9 || y == 0 || y == 4);
        // (0, 4) lies in both the bottom and the left box.
        const uint32_t expected = x == 0 && y == 4 ? 0xFFC0C0C0u
                                  : border         ? 0xFF808080u
                                                   : 0xFF000000u;
        ASSERT_EQ(scr->getPixel32(x, y), expected) << "thickness " << t << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GfxShapes, ThickDrawboxIsAStrokeCentredOnThePath) {
  Gfx::set_linethickness(2);
  auto img = image(16, 12);
  Gfx::drawbox(2, 2, 10, 6, 0xFFFFFF);
  // The path runs along x = 2 and x = 12, y = 2 and y = 8; the stroke covers a pixel each side.
  for (int y = 3; y <= 6; ++y) {
    EXPECT_EQ(alphaAt(*img, 0, y), 0u) << picture(*img);
    EXPECT_EQ(alphaAt(*img, 1, y), 255u);
    EXPECT_EQ(alphaAt(*img, 2, y), 255u);
    EXPECT_EQ(alphaAt(*img, 3, y), 0u);
    EXPECT_EQ(alphaAt(*img, 10, y), 0u);
    EXPECT_EQ(alphaAt(*img, 11, y), 255u);
    EXPECT_EQ(alphaAt(*img, 12, y), 255u);
    EXPECT_EQ(alphaAt(*img, 13, y), 0u);
  }
  for (int x = 3; x <= 10; ++x) {
    EXPECT_EQ(alphaAt(*img, x, 1), 255u);
    EXPECT_EQ(alphaAt(*img, x, 8), 255u);
    EXPECT_EQ(alphaAt(*img, x, 5), 0u);
  }
  // Round joins: the outer corner pixel holds a quarter disc of radius 1.
  const uint32_t corner = alphaAt(*img, 1, 1);
  EXPECT_GT(corner, 180u);
  EXPECT_LT(corner, 220u);
}

TEST_F(GfxShapes, LinesAreCentredOnThePathWithRoundCaps) {
  auto img = image(12, 8);
  Gfx::drawline(2, 5.5, 8, 5.5, 0xFFFFFF);
  for (int x = 2; x < 8; ++x) {
    EXPECT_EQ(alphaAt(*img, x, 5), 255u) << x << picture(*img);
    EXPECT_EQ(alphaAt(*img, x, 4), 0u) << x;
    EXPECT_EQ(alphaAt(*img, x, 6), 0u) << x;
  }
  // Half a disc of radius 0.5 beyond each end.
  EXPECT_NEAR(alphaAt(*img, 1, 5), 255 * 3.14159 / 8, kLevel);
  EXPECT_NEAR(alphaAt(*img, 8, 5), 255 * 3.14159 / 8, kLevel);
  EXPECT_EQ(alphaAt(*img, 0, 5), 0u);
  EXPECT_EQ(alphaAt(*img, 9, 5), 0u);

  Gfx::set_linethickness(4);
  img = image(12, 12);
  Gfx::drawline(6, 1, 6, 11, 0xFFFFFF);
  EXPECT_EQ(alphaAt(*img, 3, 6), 0u);
  EXPECT_EQ(alphaAt(*img, 4, 6), 255u);
  EXPECT_EQ(alphaAt(*img, 7, 6), 255u);
  EXPECT_EQ(alphaAt(*img, 8, 6), 0u);
}

// Small circles reuse masks by where they lie on the pixel grid: drawing one again elsewhere,
// or partly off the target, gives the same pixels as drawing it alone.
TEST_F(GfxShapes, ARepeatedCircleLooksTheSame) {
  auto first = image(40, 40);
  Gfx::fillcircle(10.25, 10.5, 6.3, 0xFFFFFF, 0.6);
  auto second = image(40, 40);
  Gfx::fillcircle(30.25, 25.5, 6.3, 0xFFFFFF, 0.6);
  auto edge = image(40, 40);
  Gfx::fillcircle(2.25, 25.5, 6.3, 0xFFFFFF, 0.6);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(first->getPixel32(x, y), second->getPixel32(x + 20, y + 15)) << x << "," << y;
      if (x >= 8) {
        ASSERT_NEAR(first->getPixel32(x, y) >> 24, edge->getPixel32(x - 8, y + 15) >> 24, 2)
            << x << "," << y;
      }
    }
  }
}

TEST_F(GfxShapes, CircleCoverageIsSymmetricAndInsideItsRadius) {
  for (bool filled : {true, false}) {
    Gfx::set_linethickness(2);
    auto img = image(32, 32);
    if (filled) {
      Gfx::fillcircle(16, 16, 10, 0xFFFFFF);
    } else {
      Gfx::drawcircle(16, 16, 10, 0xFFFFFF);
    }
    const double reach = filled ? 10 : 11;  // radius plus half the line
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const uint32_t a = alphaAt(*img, x, y);
        ASSERT_NEAR(a, alphaAt(*img, 31 - x, y), kLevel) << x << "," << y << picture(*img);
        ASSERT_NEAR(a, alphaAt(*img, x, 31 - y), kLevel) << x << "," << y;
        ASSERT_NEAR(a, alphaAt(*img, y, x), kLevel) << x << "," << y;
        // The nearest and farthest points of the pixel from the centre.
        const double nx = std::max({15.0 - x, 0.0, x - 16.0}),
                     ny = std::max({15.0 - y, 0.0, y - 16.0});
        const double fx = std::max(std::abs(x - 16.0), std::abs(x + 1 - 16.0));
        const double fy = std::max(std::abs(y - 16.0), std::abs(y + 1 - 16.0));
        if (std::hypot(nx, ny) >= reach) {
          ASSERT_EQ(a, 0u) << x << "," << y << picture(*img);
        }
        if (filled && std::hypot(fx, fy) <= 10) {
          ASSERT_EQ(a, 255u) << x << "," << y;
        }
        if (!filled && std::hypot(fx, fy) <= 9) {
          ASSERT_EQ(a, 0u) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(alphaAt(*img, 16, 16), filled ? 255u : 0u);
  }
}

TEST_F(GfxShapes, HalfAlphaOverBlackAndOnATransparentImage) {
  auto scr = screen(4, 4);
  Gfx::fillbox(0, 0, 4, 4, 0xFFFFFF, 0.5);
  expectRect(*scr, 0, 0, 4, 4, 0xFF808080u, 0);
  auto img = image(4, 4);
  Gfx::fillbox(0, 0, 4, 4, 0xFFFFFF, 0.5);
  expectRect(*img, 0, 0, 4, 4, 0x80FFFFFFu, 0);
}

TEST_F(GfxShapes, AnOpaqueTargetStaysOpaque) {
  auto scr = screen(40, 40);
  Gfx::set_linethickness(3);
  Gfx::fillcircle(20.3, 20.7, 9.2, 0xFF00FF, 0.3);
  Gfx::drawline(-5, 3.5, 47, 31.25, 0x00FFFF, 0.7);
  Gfx::filltri(1, 1, 38.5, 7, 12, 36, 0xFFFF00, 0.45);
  Gfx::drawhexagon(20, 20, 15, 0.3, 0x0000FF, 0.2);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(alphaAt(*scr, x, y), 255u) << x << "," << y;
  }
}

// A stroke's overlaps (its zero-length start, its closing corner) are covered once.
TEST_F(GfxShapes, AStrokeBlendsEachPixelOnce) {
  Gfx::set_linethickness(3);
  auto scr = screen(30, 30);
  Gfx::drawtri(5, 5, 25, 8, 10, 25, 0xFFFFFF, 0.5);
  uint32_t brightest = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) brightest = std::max(brightest, scr->getPixel(x, y) & 0xFF);
  }
  EXPECT_EQ(brightest, 0x80u);
}

TEST_F(GfxShapes, HexagonCornersFollowTheAngle) {
  auto flat = image(40, 40);
  Gfx::fillhexagon(20, 20, 10, 0, 0xFFFFFF);
  EXPECT_DOUBLE_EQ(Gfx::temprotate, 3.141592653589793 / 3);
  EXPECT_DOUBLE_EQ(Gfx::tx, std::cos(6 * Gfx::temprotate) * 10);
  // The first corner is at (30, 20): the pixels just left of it are covered, not beyond.
  EXPECT_GT(alphaAt(*flat, 29, 19), 0u);
  EXPECT_GT(alphaAt(*flat, 29, 20), 0u);
  EXPECT_EQ(alphaAt(*flat, 30, 20), 0u);
  // Flat sides above and below, at y = 20 - 8.66 and 20 + 8.66.
  EXPECT_EQ(alphaAt(*flat, 20, 27), 255u);
  EXPECT_NEAR(alphaAt(*flat, 20, 28), 0.66 * 255, kLevel);
  EXPECT_EQ(alphaAt(*flat, 20, 29), 0u);
  EXPECT_NEAR(alphaAt(*flat, 20, 11), 0.66 * 255, kLevel);

  auto turned = image(40, 40);
  Gfx::fillhexagon(20, 20, 10, 3.141592653589793 / 6, 0xFFFFFF);
  // A corner now points down, to (20, 30), and the sides stand at x = 20 ± 8.66.
  EXPECT_GT(alphaAt(*turned, 20, 29), 0u);
  EXPECT_EQ(alphaAt(*turned, 20, 30), 0u);
  EXPECT_EQ(alphaAt(*turned, 29, 20), 0u);
  EXPECT_NEAR(alphaAt(*turned, 28, 20), 0.66 * 255, 3);

  Gfx::set_linethickness(2);
  auto outline = image(40, 40);
  Gfx::drawhexagon(20, 20, 10, 0, 0xFFFFFF);
  EXPECT_EQ(alphaAt(*outline, 20, 20), 0u);
  EXPECT_GT(alphaAt(*outline, 30, 20), 0u);
}

TEST_F(GfxShapes, TrianglesAndLinesArePlacedByTheirOwnArguments) {
  auto together = image(30, 30);
  Gfx::fillcircle(5, 5, 4, 0xFF0000);
  Gfx::filltri(10, 10, 28, 12, 14, 27, 0x00FF00);
  Gfx::drawline(2, 28, 28, 2, 0x0000FF, 0.5);
  EXPECT_EQ(Gfx::shapematrix.tx, 0);
  EXPECT_EQ(Gfx::shapematrix.ty, 0);

  auto alone = image(30, 30);
  Gfx::fillcircle(5, 5, 4, 0xFF0000);
  auto tri = image(30, 30);
  Gfx::filltri(10, 10, 28, 12, 14, 27, 0x00FF00);
  auto line = image(30, 30);
  Gfx::drawline(2, 28, 28, 2, 0x0000FF, 0.5);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      uint32_t expected = alone->getPixel32(x, y);
      expected = BitmapData::blend(expected, tri->getPixel32(x, y), false);
      expected = BitmapData::blend(expected, line->getPixel32(x, y), false);
      ASSERT_NEAR(double(together->getPixel32(x, y) >> 24), double(expected >> 24), 1)
          << x << "," << y;
    }
  }
  // The triangle's first corner is where it is drawn.
  EXPECT_GT(alphaAt(*tri, 10, 10), 0u);
  EXPECT_EQ(alphaAt(*tri, 9, 9), 0u);
}

TEST_F(GfxShapes, SetpixelWritesAlphaUnblended) {
  auto img = image(4, 4);
  img->setPixel32(0, 0, 0xFFFFFFFF);
  const struct {
    double x, y;
    int col;
    double alpha;
    int px, py;
    uint32_t expected;
  } cases[] = {
      {0, 0, 0x123456, 0.5, 0, 0, 0x80123456u},  // replaces, does not blend
      {1, 0, 0x123456, 1.0, 1, 0, 0xFF123456u},
      {2, 0, 0x123456, 0.0, 2, 0, 0x00123456u},
      {3.9, 1.2, 0xABCDEF, 0.999, 3, 1, 0xFFABCDEFu},
      {-0.5, 2.7, 0x000010, 0.25, 0, 2, 0x40000010u},
      {1, 3, 0x1000010, 0.5, 1, 3, 0x81000010u},  // a colour wider than 24 bits carries
  };
  for (const auto& c : cases) {
    Gfx::setpixel(c.x, c.y, c.col, c.alpha);
    EXPECT_EQ(img->getPixel32(c.px, c.py), c.expected) << c.x << "," << c.y;
  }
  Gfx::setpixel(0, 1, 0x222222);
  EXPECT_EQ(img->getPixel32(0, 1), 0xFF222222u);
  Gfx::setpixel(kNaN, 1e30, 0x333333);  // off the image: nothing

  auto scr = screen(2, 2);
  Gfx::setpixel(1, 1, 0x123456, 0.5);
  EXPECT_EQ(scr->getPixel32(1, 1), 0xFF123456u);  // the screen stays opaque
}

TEST_F(GfxShapes, GetpixelReportsTransparentPixels) {
  auto img = image(3, 1);
  img->setPixel32(0, 0, 0x00FF0000);
  img->setPixel32(1, 0, 0x01ABCDEF);
  img->setPixel32(2, 0, 0xFF000001);
  EXPECT_EQ(Gfx::getpixel(0, 0), Col::TRANSPARENT);
  EXPECT_EQ(Gfx::getpixel(1.9, 0.5), 0xABCDEF);
  EXPECT_EQ(Gfx::getpixel(2, 0), 1);  // the colour 0x000001 looks like the marker
  EXPECT_EQ(Gfx::getpixel(-1, 0), Col::TRANSPARENT);

  auto scr = screen(2, 1);
  scr->setPixel32(0, 0, 0xFF445566);
  EXPECT_EQ(Gfx::getpixel(0, 0), 0x445566);
  // It reads the draw target, whatever that is.
  Gfx::drawto = img;
  EXPECT_EQ(Gfx::getpixel(0, 0), Col::TRANSPARENT);
  // No skip test: it still reads during a hidden step.
  Gfx::drawto = scr;
  Gfx::clearscreeneachframe = false;
  Gfx::skiprender = true;
  EXPECT_EQ(Gfx::getpixel(0, 0), 0x445566);
}

TEST_F(GfxShapes, LineThicknessIsClamped) {
  const struct {
    double in, stored;
  } cases[] = {{0.5, 1}, {300, 255}, {3.5, 3.5}, {1, 1}, {255, 255}, {-4, 1}, {kNaN, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Gfx::set_linethickness(c.in), c.stored) << c.in;
    EXPECT_EQ(Gfx::get_linethickness(), c.stored);
    EXPECT_EQ(Gfx::_linethickness, c.stored);
  }
}

TEST_F(GfxShapes, TheSkipTestDrawsNothing) {
  auto scr = screen(20, 20);
  Gfx::clearscreeneachframe = false;
  Gfx::skiprender = true;
  Gfx::temprotate = 0;
  Gfx::drawline(0, 0, 19, 19, 0xFFFFFF);
  Gfx::drawbox(1, 1, 10, 10, 0xFFFFFF);
  Gfx::fillbox(1, 1, 10, 10, 0xFFFFFF);
  Gfx::drawcircle(10, 10, 5, 0xFFFFFF);
  Gfx::fillcircle(10, 10, 5, 0xFFFFFF);
  Gfx::drawhexagon(10, 10, 5, 0, 0xFFFFFF);
  Gfx::fillhexagon(10, 10, 5, 0, 0xFFFFFF);
  Gfx::drawtri(0, 0, 19, 0, 0, 19, 0xFFFFFF);
  Gfx::filltri(0, 0, 19, 0, 0, 19, 0xFFFFFF);
  Gfx::setpixel(3, 3, 0xFFFFFF);
  expectRect(*scr, 0, 0, 0, 0, 0, 0xFF000000u);
  EXPECT_EQ(Gfx::temprotate, 0);

  // Drawing into an image, or with any one of the three conditions off, draws.
  const struct {
    bool clear, skip, toscreen;
  } draws[] = {{true, true, true}, {false, false, true}, {false, true, false}};
  for (const auto& d : draws) {
    auto target = screen(4, 4);
    Gfx::clearscreeneachframe = d.clear;
    Gfx::skiprender = d.skip;
    Gfx::drawingtoscreen = d.toscreen;
    Gfx::fillbox(0, 0, 4, 4, 0xFFFFFF);
    EXPECT_EQ(target->getPixel32(2, 2), 0xFFFFFFFFu);
  }
}

// Shapes with sizes or coordinates that are not finite draw nothing; shapes far outside or far
// larger than the target draw only what lands on it, at once.
TEST_F(GfxShapes, FarAndNonFiniteShapes) {
  const struct {
    const char* name;
    void (*draw)();
  } nothing[] = {
      {"nan centre", [] { Gfx::fillcircle(kNaN, 5, 10, 0xFFFFFF); }},
      {"infinite radius", [] { Gfx::fillcircle(5, 5, kInf, 0xFFFFFF); }},
      {"infinite outline", [] { Gfx::drawcircle(5, 5, kInf, 0xFFFFFF); }},
      {"nan box", [] { Gfx::fillbox(0, 0, kNaN, 10, 0xFFFFFF); }},
      {"infinite box", [] { Gfx::fillbox(-kInf, -kInf, kInf, kInf, 0xFFFFFF); }},
      {"nan line", [] { Gfx::drawline(0, 0, kNaN, 10, 0xFFFFFF); }},
      {"nan hexagon", [] { Gfx::fillhexagon(5, 5, 5, kNaN, 0xFFFFFF); }},
      {"infinite triangle", [] { Gfx::filltri(0, 0, kInf, 5, 5, 30, 0xFFFFFF); }},
      {"far circle", [] { Gfx::fillcircle(1e300, 5, 10, 0xFFFFFF); }},
      {"far line", [] { Gfx::drawline(-1e15, -1e15, -1e15 + 5, -1e15, 0xFFFFFF); }},
      {"huge ring around", [] { Gfx::drawcircle(16, 16, 1e9, 0xFFFFFF); }},
      {"huge ring far", [] { Gfx::drawcircle(1e12, 1e12, 1e9, 0xFFFFFF); }},
      {"nan alpha", [] { Gfx::fillbox(0, 0, 10, 10, 0xFFFFFF, kNaN); }},
  };
  for (const auto& c : nothing) {
    auto img = image(32, 32);
    c.draw();
    expectRect(*img, 0, 0, 0, 0, 0, 0);
    if (HasFatalFailure()) FAIL() << c.name;
  }

  auto img = image(32, 32);
  Gfx::fillbox(-1e12, -1e12, 2e12, 2e12, 0xFFFFFF);
  expectRect(*img, 0, 0, 32, 32, 0xFFFFFFFFu, 0);
  img = image(32, 32);
  Gfx::fillcircle(16, 16, 1e9, 0xFFFFFF);
  expectRect(*img, 0, 0, 32, 32, 0xFFFFFFFFu, 0);
  img = image(32, 32);
  Gfx::filltri(-1e13, -1e13, 3e13, 0, 0, 3e13, 0xFFFFFF);
  expectRect(*img, 0, 0, 32, 32, 0xFFFFFFFFu, 0);

  // A line across the target from far away: two rows half covered.
  img = image(32, 32);
  Gfx::drawline(-1e15, 10, 1e15, 10, 0xFFFFFF);
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(alphaAt(*img, x, 8), 0u);
    EXPECT_NEAR(alphaAt(*img, x, 9), 128, kLevel) << x;
    EXPECT_NEAR(alphaAt(*img, x, 10), 128, kLevel) << x;
    EXPECT_EQ(alphaAt(*img, x, 11), 0u);
  }

  // The edge of a circle far larger than the target: straight along x = 16.
  img = image(32, 32);
  Gfx::fillcircle(16 + 1e9, 16, 1e9, 0xFFFFFF);
  for (int y = 0; y < 32; ++y) {
    EXPECT_EQ(alphaAt(*img, 15, y), 0u) << y;
    EXPECT_GE(alphaAt(*img, 16, y), 240u) << y;
    EXPECT_EQ(alphaAt(*img, 31, y), 255u) << y;
  }
  img = image(32, 32);
  Gfx::drawcircle(-1e8, 16, 1e8 + 16, 0xFFFFFF);
  for (int y = 0; y < 32; ++y) {
    EXPECT_EQ(alphaAt(*img, 14, y), 0u) << y;
    EXPECT_NEAR(alphaAt(*img, 15, y), 128, 4) << y;
    EXPECT_NEAR(alphaAt(*img, 16, y), 128, 4) << y;
    EXPECT_EQ(alphaAt(*img, 17, y), 0u) << y;
  }
}

// Targets wider than one mask are drawn in tiles without seams.
TEST_F(GfxShapes, WideTargetsHaveNoSeams) {
  auto img = image(2100, 40);
  Gfx::fillbox(0, 0, 2100, 40, 0xFFFFFF, 0.5);
  expectRect(*img, 0, 0, 2100, 40, 0x80FFFFFFu, 0);
  // The same slanted line in a target whose tiles fall elsewhere along it (the two differ only
  // by where the sampling rows fall).
  img = image(2100, 40);
  Gfx::drawline(0, 5.3, 2100, 30.7, 0xFFFFFF);
  auto shifted = image(1200, 40);
  Gfx::drawline(-600, 5.3, 1500, 30.7, 0xFFFFFF);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 1200; ++x) {
      ASSERT_NEAR(alphaAt(*img, x + 600, y), alphaAt(*shifted, x, y), kLevel) << x << "," << y;
    }
  }
}

// A clip lets a shape draw the pixels inside it as it draws them without, and none outside;
// after noclipshapes it draws them all again.
TEST_F(GfxShapes, AClippedShapeDrawsOnlyInsideTheClipAsWithout) {
  const struct {
    const char* name;
    void (*draw)();
  } shapes[] = {
      {"fillbox", [] { Gfx::fillbox(3.4, 2.6, 30.3, 20.2, 0x336699, 0.7); }},
      {"drawbox", [] { Gfx::drawbox(3.4, 2.6, 30.3, 20.2, 0x336699); }},
      {"fillcircle", [] { Gfx::fillcircle(20.3, 14.7, 11.2, 0xFFFFFF, 0.7); }},
      {"drawcircle", [] { Gfx::drawcircle(20.3, 14.7, 11.2, 0xFFFFFF); }},
      {"filltri", [] { Gfx::filltri(1.5, 27.2, 38.1, 3.3, 30.7, 29.1, 0xFF8800, 0.7); }},
      {"drawline", [] { Gfx::drawline(0.2, 0.7, 39.6, 29.1, 0x00FF00); }},
      {"fillhexagon", [] { Gfx::fillhexagon(20.5, 15.2, 13.7, 0.3, 0x8800FF, 0.7); }},
  };
  const struct {
    int x, y, w, h;
  } clips[] = {{12, 9, 14, 8}, {-5, -5, 20, 12}, {30, 20, 40, 40}, {10, 10, 0, 5}, {10, 10, -4, 5}};
  constexpr int kW = 40, kH = 30;
  for (const auto& s : shapes) {
    Gfx::set_linethickness(2.5);
    auto whole = image(kW, kH);
    s.draw();
    for (const auto& c : clips) {
      auto clipped = image(kW, kH);
      Gfx::clipshapes(c.x, c.y, c.w, c.h);
      s.draw();
      Gfx::noclipshapes();
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
          ASSERT_EQ(clipped->getPixel32(x, y), in ? whole->getPixel32(x, y) : 0u)
              << s.name << " clipped to " << c.x << "," << c.y << " " << c.w << "x" << c.h << " at "
              << x << "," << y << picture(*clipped);
        }
      }
      auto again = image(kW, kH);
      s.draw();
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          ASSERT_EQ(again->getPixel32(x, y), whole->getPixel32(x, y))
              << s.name << " after noclipshapes at " << x << "," << y;
        }
      }
    }
  }
}
