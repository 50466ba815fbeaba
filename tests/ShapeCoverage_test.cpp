// The anti-aliased coverage of shapes against an exact reference: each pixel's share of the
// shape, found by cutting 256 rows a pixel exactly with the shape (circles, rings, polygons, and
// strokes as the union of round-capped segments). Over the pixels on the shapes' edges the
// coverage must be right within 1.5 levels of 255 on average over all the shapes, 2 over any one
// (a small shape has few edge pixels, each off by the rounding of its corners to a 64th of a
// pixel), and 40 at worst.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "lanthorn/Gfx.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/raster/BandPool.h"
#include "tests/support/GridSteps.h"

namespace Gfx = lanthorn::Gfx;
using platform::BitmapData;

namespace {

constexpr int kSize = 48;
constexpr int kRows = 256;  // reference rows a pixel
constexpr double kMeanLimit = 1.5;
constexpr double kCaseMeanLimit = 2;
constexpr double kMaxLimit = 40;

struct Interval {
  double lo, hi;
};
using Intervals = std::vector<Interval>;

// Where the horizontal line at y lies inside each kind of shape.
void disc(double cx, double cy, double r, double y, Intervals& out) {
  const double d = r * r - (y - cy) * (y - cy);
  if (d > 0) out.push_back({cx - std::sqrt(d), cx + std::sqrt(d)});
}

// The segment from a to b widened by h either side with round ends (convex: one interval).
void capsule(double ax, double ay, double bx, double by, double h, double y, Intervals& out) {
  Intervals parts;
  disc(ax, ay, h, y, parts);
  disc(bx, by, h, y, parts);
  const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  if (len > 0) {
    // The band between the two ends: |cross| <= h len and 0 <= dot <= len^2, for p = (x, y).
    // Each condition is linear in x, so together they give one interval.
    double lo = -INFINITY, hi = INFINITY;
    auto keep = [&](double k, double c, double lim0, double lim1) {  // lim0 <= k x + c <= lim1
      if (k == 0) {
        if (c < lim0 || c > lim1) hi = -INFINITY;
        return;
      }
      double a = (lim0 - c) / k, b = (lim1 - c) / k;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    };
    // cross = dx (y - ay) - dy (x - ax); dot = dx (x - ax) + dy (y - ay)
    keep(-dy, dx * (y - ay) + dy * ax, -h * len, h * len);
    keep(dx, dy * (y - ay) - dx * ax, 0, len * len);
    if (lo < hi) parts.push_back({lo, hi});
  }
  if (parts.empty()) return;
  Interval u = parts[0];
  for (const Interval& p : parts) u = {std::min(u.lo, p.lo), std::max(u.hi, p.hi)};
  out.push_back(u);
}

// The polygon filled even-odd.
void polygon(const std::vector<double>& xy, double y, Intervals& out) {
  std::vector<double> xs;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const double x0 = xy[2 * i], y0 = xy[2 * i + 1];
    const double x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
    if ((y0 <= y) != (y1 <= y)) xs.push_back(x0 + (y - y0) / (y1 - y0) * (x1 - x0));
  }
  std::sort(xs.begin(), xs.end());
  for (size_t i = 0; i + 1 < xs.size(); i += 2) out.push_back({xs[i], xs[i + 1]});
}

// The closed polygon's outline of half width h.
void outline(const std::vector<double>& xy, double h, double y, Intervals& out) {
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    capsule(xy[2 * i], xy[2 * i + 1], xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1], h, y, out);
  }
}

// The exact coverage of each pixel (0 to 255) of a picture width x height by the shape.
std::vector<double> reference(const std::function<void(double, Intervals&)>& shape,
                              int width = kSize, int height = kSize) {
  std::vector<double> cover(size_t(width) * size_t(height), 0);
  Intervals parts;
  for (int py = 0; py < height; ++py) {
    for (int k = 0; k < kRows; ++k) {
      const double y = py + (k + 0.5) / kRows;
      parts.clear();
      shape(y, parts);
      // The union of the intervals, cut into pixels.
      std::sort(parts.begin(), parts.end(),
                [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
      double lo = 0, hi = -1;
      auto add = [&](double a, double b) {
        a = std::max(a, 0.0);
        b = std::min(b, double(width));
        for (int px = int(std::floor(a)); px < b && px < width; ++px) {
          const double len = std::min(b, px + 1.0) - std::max(a, double(px));
          if (len > 0) cover[size_t(py) * size_t(width) + size_t(px)] += len * 255.0 / kRows;
        }
      };
      for (const Interval& p : parts) {
        if (p.lo > hi) {
          if (hi > lo) add(lo, hi);
          lo = p.lo;
          hi = p.hi;
        } else {
          hi = std::max(hi, p.hi);
        }
      }
      if (hi > lo) add(lo, hi);
    }
  }
  return cover;
}

std::vector<double> hexagon(double x, double y, double r, double angle) {
  std::vector<double> xy;
  for (int i = 0; i < 6; ++i) {
    xy.push_back(x + r * std::cos(angle + i * std::numbers::pi / 3));
    xy.push_back(y + r * std::sin(angle + i * std::numbers::pi / 3));
  }
  return xy;
}

// A thin triangle: its tip at (x, y), its two long sides `length` long, `degrees` apart.
std::vector<double> sliver(double x, double y, double length, double degrees, double turn) {
  const double a = turn, b = turn + degrees * std::numbers::pi / 180;
  return {x,
          y,
          x + length * std::cos(a),
          y + length * std::sin(a),
          x + length * std::cos(b),
          y + length * std::sin(b)};
}

struct Case {
  std::string name;
  double thickness;
  std::function<void()> draw;                     // draws the shape in white
  std::function<void(double, Intervals&)> shape;  // where it is, exactly
};

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"filled circle", 1, [] { Gfx::fillcircle(23.4, 24.7, 17.3, 0xFFFFFF); },
               [](double y, Intervals& o) { disc(23.4, 24.7, 17.3, y, o); }});
  c.push_back({"small filled circle", 1, [] { Gfx::fillcircle(10.2, 9.9, 2.3, 0xFFFFFF); },
               [](double y, Intervals& o) { disc(10.2, 9.9, 2.3, y, o); }});
  for (double t : {1.0, 2.5, 6.0}) {
    c.push_back({"ring " + std::to_string(t), t,
                 [] { Gfx::drawcircle(24.3, 23.8, 15.6, 0xFFFFFF); },
                 [t](double y, Intervals& o) {
                   Intervals outer, inner;
                   disc(24.3, 23.8, 15.6 + t / 2, y, outer);
                   disc(24.3, 23.8, 15.6 - t / 2, y, inner);
                   if (outer.empty()) return;
                   if (inner.empty()) {
                     o.push_back(outer[0]);
                     return;
                   }
                   o.push_back({outer[0].lo, inner[0].lo});
                   o.push_back({inner[0].hi, outer[0].hi});
                 }});
  }
  c.push_back({"ring thicker than its radius", 7,
               [] { Gfx::drawcircle(20.5, 20.5, 2.2, 0xFFFFFF); },
               [](double y, Intervals& o) { disc(20.5, 20.5, 2.2 + 3.5, y, o); }});
  c.push_back({"filled triangle", 1,
               [] { Gfx::filltri(3.3, 5.1, 44.7, 12.2, 14.6, 43.9, 0xFFFFFF); },
               [](double y, Intervals& o) {
                 polygon({3.3, 5.1, 44.7, 12.2, 14.6, 43.9}, y, o);
               }});
  c.push_back({"filled hexagon", 1, [] { Gfx::fillhexagon(24.2, 23.7, 19.1, 0.3, 0xFFFFFF); },
               [](double y, Intervals& o) { polygon(hexagon(24.2, 23.7, 19.1, 0.3), y, o); }});
  c.push_back({"filled box", 1, [] { Gfx::fillbox(3.3, 4.6, 38.2, 30.35, 0xFFFFFF); },
               [](double y, Intervals& o) {
                 if (y >= 4.6 && y <= 4.6 + 30.35) o.push_back({3.3, 3.3 + 38.2});
               }});
  c.push_back({"sliver filled", 1,
               [] {
                 const auto s = sliver(4.2, 6.7, 45, 2, 0.6);
                 Gfx::filltri(s[0], s[1], s[2], s[3], s[4], s[5], 0xFFFFFF);
               },
               [](double y, Intervals& o) { polygon(sliver(4.2, 6.7, 45, 2, 0.6), y, o); }});
  for (double t : {1.0, 1.7, 9.0}) {
    c.push_back({"line " + std::to_string(t), t,
                 [] { Gfx::drawline(4.3, 40.1, 43.2, 7.7, 0xFFFFFF); },
                 [t](double y, Intervals& o) { capsule(4.3, 40.1, 43.2, 7.7, t / 2, y, o); }});
  }
  c.push_back({"short line", 3, [] { Gfx::drawline(20.2, 20.6, 21.1, 20.9, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(20.2, 20.6, 21.1, 20.9, 1.5, y, o); }});
  for (double t : {2.0, 5.0}) {
    c.push_back({"outlined triangle " + std::to_string(t), t,
                 [] { Gfx::drawtri(6.3, 5.1, 41.7, 12.2, 14.6, 40.9, 0xFFFFFF); },
                 [t](double y, Intervals& o) {
                   outline({6.3, 5.1, 41.7, 12.2, 14.6, 40.9}, t / 2, y, o);
                 }});
  }
  c.push_back({"outlined hexagon", 3, [] { Gfx::drawhexagon(24.2, 23.7, 17.1, 0.3, 0xFFFFFF); },
               [](double y, Intervals& o) { outline(hexagon(24.2, 23.7, 17.1, 0.3), 1.5, y, o); }});
  c.push_back({"outlined box", 2.5, [] { Gfx::drawbox(5.3, 6.6, 36.2, 30.35, 0xFFFFFF); },
               [](double y, Intervals& o) {
                 outline({5.3, 6.6, 41.5, 6.6, 41.5, 36.95, 5.3, 36.95}, 1.25, y, o);
               }});
  for (double t : {1.0, 3.0}) {
    for (double degrees : {2.0, 10.0}) {
      c.push_back({"sliver outlined " + std::to_string(t) + " " + std::to_string(degrees), t,
                   [degrees] {
                     const auto s = sliver(5.2, 8.7, 40, degrees, 0.5);
                     Gfx::drawtri(s[0], s[1], s[2], s[3], s[4], s[5], 0xFFFFFF);
                   },
                   [t, degrees](double y, Intervals& o) {
                     outline(sliver(5.2, 8.7, 40, degrees, 0.5), t / 2, y, o);
                   }});
    }
  }
  // Outlines whose parts lie over each other: each part's coverage counts once.
  c.push_back({"box of zero width", 2.5, [] { Gfx::drawbox(10.3, 5.6, 0, 30.2, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(10.3, 5.6, 10.3, 35.8, 1.25, y, o); }});
  c.push_back({"box of zero height", 3, [] { Gfx::drawbox(5.2, 20.7, 33.1, 0, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(5.2, 20.7, 38.3, 20.7, 1.5, y, o); }});
  c.push_back({"triangle with collinear corners", 2,
               [] { Gfx::drawtri(5.25, 6.125, 25.25, 21.125, 41.25, 33.125, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(5.25, 6.125, 41.25, 33.125, 1, y, o); }});
  c.push_back({"triangle with a corner inside a side", 3,
               [] { Gfx::drawtri(6.5, 40.25, 42.5, 13.25, 24.5, 26.75, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(6.5, 40.25, 42.5, 13.25, 1.5, y, o); }});
  c.push_back({"triangle with a repeated corner", 2,
               [] { Gfx::drawtri(8.2, 9.7, 38.6, 30.1, 38.6, 30.1, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(8.2, 9.7, 38.6, 30.1, 1, y, o); }});
  c.push_back({"small triangle with a repeated corner", 1,
               [] { Gfx::drawtri(20.3, 20.6, 21.4, 20.9, 20.3, 20.6, 0xFFFFFF); },
               [](double y, Intervals& o) { capsule(20.3, 20.6, 21.4, 20.9, 0.5, y, o); }});
  // A circle drawn as a polyline of steps much shorter than the line is thick.
  c.push_back({"outlined circle of 20000 corners", 2.5,
               [] {
                 platform::Shape shape;
                 auto& g = shape.graphics;
                 g.lineStyle(2.5, 0xFFFFFF);
                 g.moveTo(24.3 + 15.6, 23.8);
                 for (int i = 1; i <= 20000; ++i) {
                   const double a = 2 * std::numbers::pi * i / 20000;
                   g.lineTo(24.3 + 15.6 * std::cos(a), 23.8 + 15.6 * std::sin(a));
                 }
                 Gfx::drawto->draw(shape);
               },
               [](double y, Intervals& o) {
                 Intervals outer, inner;
                 disc(24.3, 23.8, 15.6 + 1.25, y, outer);
                 disc(24.3, 23.8, 15.6 - 1.25, y, inner);
                 if (outer.empty()) return;
                 if (inner.empty()) {
                   o.push_back(outer[0]);
                   return;
                 }
                 o.push_back({outer[0].lo, inner[0].lo});
                 o.push_back({inner[0].hi, outer[0].hi});
               }});
  return c;
}

// How far a picture's coverage (its alpha) lies from the exact one, over the pixels on the
// shape's edges: partly covered by either, or where the two differ at all.
struct Errors {
  double sum = 0, max = 0;
  int n = 0, maxX = 0, maxY = 0;
};
Errors compare(const BitmapData& img, const std::vector<double>& ref) {
  Errors e;
  const int w = img.width();
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      const double got = double(img.getPixel32(x, y) >> 24);
      const double want = ref[size_t(y) * size_t(w) + size_t(x)];
      const double err = std::fabs(got - want);
      if ((got > 0 && got < 255) || (want > 0.5 && want < 254.5) || err >= 1) {
        e.sum += err;
        ++e.n;
        if (err > e.max) {
          e.max = err;
          e.maxX = x;
          e.maxY = y;
        }
      }
    }
  }
  return e;
}

TEST(ShapeCoverage, MatchesTheExactShape) {
  Gfx::clearscreeneachframe = true;
  Gfx::skiprender = false;
  Gfx::drawingtoscreen = false;
  double worstMean = 0, worstMax = 0, allSum = 0;
  int allN = 0;
  for (const Case& c : cases()) {
    Gfx::set_linethickness(c.thickness);
    auto img = std::make_shared<BitmapData>(kSize, kSize, true, 0);
    Gfx::drawto = img;
    c.draw();
    const std::vector<double> ref = reference(c.shape);
    const Errors e = compare(*img, ref);
    const double sum = e.sum, max = e.max;
    const int n = e.n, maxX = e.maxX, maxY = e.maxY;
    ASSERT_GT(n, 0) << c.name;
    const double mean = sum / n;
    EXPECT_LE(mean, kCaseMeanLimit) << c.name << ": over " << n << " edge pixels";
    EXPECT_LE(max, kMaxLimit) << c.name << ": at " << maxX << "," << maxY << " drawn "
                              << (img->getPixel32(maxX, maxY) >> 24) << ", exactly "
                              << ref[size_t(maxY * kSize + maxX)];
    worstMean = std::max(worstMean, mean);
    allSum += sum;
    allN += n;
    worstMax = std::max(worstMax, max);
    std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", c.name.c_str(), mean, max,
                n);
  }
  EXPECT_LE(allSum / allN, kMeanLimit);
  std::printf("  all: mean %.2f over %d edge pixels; worst shape's mean %.2f, worst pixel %.1f\n",
              allSum / allN, allN, worstMean, worstMax);
  Gfx::drawto = nullptr;
  Gfx::set_linethickness(1);
}

// Shapes across the whole width of wide pictures (a 32:9 monitor gives one 768 wide): rows that
// hold more edge cells than the rasteriser's buffer, from nearly level edges, are drawn all the
// same.
TEST(ShapeCoverage, WidePicturesMatchTheExactShape) {
  Gfx::clearscreeneachframe = true;
  Gfx::skiprender = false;
  Gfx::drawingtoscreen = false;
  constexpr int kHeight = 216;
  platform::setShapeThreads(1);
  struct Wide {
    std::string name;
    double thickness;
    std::function<void()> draw;
    std::function<void(double, Intervals&)> shape;
  };
  for (int width : {768, 1152, 1920}) {
    const double w = width;
    // A comb: teeth from the left edge nearly to the right one, each rising a little.
    std::vector<double> comb{2, 6};
    for (int i = 0; i < 50; ++i) {
      const double y = 6 + 4 * i;
      comb.insert(comb.end(), {w - 3.5, y + 0.6, w - 3.5, y + 2.3, 4.5, y + 2.9, 4.5, y + 4});
    }
    comb.insert(comb.end(), {2, 6 + 4 * 50});
    const std::vector<Wide> cases{
        {"level line", 2, [w] { Gfx::drawline(5.5, 100.2, w - 5.5, 100.7, 0xFFFFFF); },
         [w](double y, Intervals& o) { capsule(5.5, 100.2, w - 5.5, 100.7, 1, y, o); }},
        {"rising line", 2, [w] { Gfx::drawline(5.5, 100.2, w - 5.5, 102.7, 0xFFFFFF); },
         [w](double y, Intervals& o) { capsule(5.5, 100.2, w - 5.5, 102.7, 1, y, o); }},
        {"thin level line", 1, [w] { Gfx::drawline(3.2, 30.3, w - 2.1, 31.1, 0xFFFFFF); },
         [w](double y, Intervals& o) { capsule(3.2, 30.3, w - 2.1, 31.1, 0.5, y, o); }},
        {"comb", 1,
         [&comb] {
           static platform::Shape shape;
           auto& g = shape.graphics;
           g.clear();
           g.beginFill(0xFFFFFF);
           g.moveTo(comb[0], comb[1]);
           for (size_t i = 2; i < comb.size(); i += 2) g.lineTo(comb[i], comb[i + 1]);
           g.endFill();
           Gfx::drawto->draw(shape);
         },
         [&comb](double y, Intervals& o) { polygon(comb, y, o); }},
    };
    for (const Wide& c : cases) {
      Gfx::set_linethickness(c.thickness);
      // Drawn first in bands of rows on several threads (a shape is kept, and drawn from its
      // kept spans, only from its second time), then on one thread with its spans kept, then
      // from them: the same picture.
      platform::setShapeWorkPerThread(1);  // bands however little there is to draw
      platform::setShapeThreads(3);
      auto img = std::make_shared<BitmapData>(width, kHeight, true, 0);
      Gfx::drawto = img;
      c.draw();
      platform::setShapeThreads(1);
      for (int time = 0; time < 3; ++time) {
        auto again = std::make_shared<BitmapData>(width, kHeight, true, 0);
        Gfx::drawto = again;
        c.draw();
        ASSERT_TRUE(std::equal(img->pixels(), img->pixels() + width * kHeight, again->pixels()))
            << c.name << " on " << width << ", time " << time;
      }
      const std::vector<double> ref = reference(c.shape, width, kHeight);
      const Errors e = compare(*img, ref);
      ASSERT_GT(e.n, 0) << c.name;
      const std::string name = c.name + " on " + std::to_string(width);
      EXPECT_LE(e.sum / e.n, kCaseMeanLimit) << name << ": over " << e.n << " edge pixels";
      EXPECT_LE(e.max, kMaxLimit) << name << ": at " << e.maxX << "," << e.maxY << " drawn "
                                  << (img->getPixel32(e.maxX, e.maxY) >> 24) << ", exactly "
                                  << ref[size_t(e.maxY) * size_t(width) + size_t(e.maxX)];
      std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", name.c_str(), e.sum / e.n,
                  e.max, e.n);
    }
  }
  platform::setShapeThreads(0);
  platform::setShapeWorkPerThread(0);
  Gfx::drawto = nullptr;
  Gfx::set_linethickness(1);
}

}  // namespace

namespace {

// Figures of more points than one outline of the rasteriser holds (its counts are 16 bits):
// drawn in pieces, each cut from them, with the coverage of a figure drawn whole.
TEST(ShapeCoverage, FiguresOfManyPointsMatchTheExactShape) {
  constexpr int kPoints = 40000;
  // A circle of kPoints corners about (cx, cy).
  auto round = [](platform::Graphics& g, double cx, double cy, double r) {
    g.moveTo(cx + r, cy);
    for (int i = 1; i <= kPoints; ++i) {
      const double a = 2 * std::numbers::pi * i / kPoints;
      g.lineTo(cx + r * std::cos(a), cy + r * std::sin(a));
    }
  };
  // Teeth along one row: kPoints corners between heights 20.2 and 20.8, from x 4 to 44, closed
  // below at 30.
  std::vector<double> teeth{4, 30};
  for (int i = 0; i < kPoints; ++i) {
    teeth.insert(teeth.end(), {4 + 40.0 * i / (kPoints - 1), i % 2 ? 20.8 : 20.2});
  }
  teeth.insert(teeth.end(), {44, 30});
  struct Many {
    std::string name;
    std::function<void(platform::Graphics&)> build;
    std::function<void(double, Intervals&)> shape;
  };
  const std::vector<Many> cases{
      {"filled circle",
       [&](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         round(g, 23.4, 24.7, 17.3);
         g.endFill();
       },
       [](double y, Intervals& o) { disc(23.4, 24.7, 17.3, y, o); }},
      {"filled teeth in one row",
       [&](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         g.moveTo(teeth[0], teeth[1]);
         for (size_t i = 2; i < teeth.size(); i += 2) g.lineTo(teeth[i], teeth[i + 1]);
         g.endFill();
       },
       [&](double y, Intervals& o) {
         if (y > 20.8 && y < 30) {
           o.push_back({4, 44});
         } else if (y >= 20.2 && y <= 20.8) {
           polygon(teeth, y, o);
         }
       }},
      {"filled circle inside one pixel",
       [&](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         round(g, 20.5, 20.5, 0.4);
         g.endFill();
       },
       [](double y, Intervals& o) { disc(20.5, 20.5, 0.4, y, o); }},
  };
  for (const Many& c : cases) {
    platform::Shape shape;
    c.build(shape.graphics);
    BitmapData img(kSize, kSize, true, 0);
    img.draw(shape);
    const std::vector<double> ref = reference(c.shape);
    const Errors e = compare(img, ref);
    ASSERT_GT(e.n, 0) << c.name;
    EXPECT_LE(e.sum / e.n, kCaseMeanLimit) << c.name << ": over " << e.n << " edge pixels";
    EXPECT_LE(e.max, kMaxLimit) << c.name << ": at " << e.maxX << "," << e.maxY << " drawn "
                                << (img.getPixel32(e.maxX, e.maxY) >> 24) << ", exactly "
                                << ref[size_t(e.maxY * kSize + e.maxX)];
    std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", c.name.c_str(), e.sum / e.n,
                e.max, e.n);
  }
}

// The outline of a convex polygon of more corners than one outline holds, grown and shrunk by
// half the line's thickness: its corners on the rasteriser's grid (a 64th of a pixel), the
// sides every step (a, b) with no common factor and |a|, |b| <= 67 of the grid, in the order
// of their angles. Its coverage is checked on some rows across it.
TEST(ShapeCoverage, ConvexOutlineOfManyCornersMatchesTheExactShape) {
  constexpr int kReach = 67, kSide = 2500;
  const std::vector<std::pair<int, int>> steps = testsupport::convexGridSteps(kReach);
  ASSERT_GT(steps.size(), 10700u);  // a ring and a hole of more than 32,000 points
  // The corners, from the lowest one, 50 rows above the picture's bottom: the polygon is about
  // 2,950 pixels across, and reaches beyond the picture on the other sides, but less than the
  // 512 pixels it would be cut at.
  std::vector<double> xy;
  long x = 0, y = 0;
  for (const auto& [a, b] : steps) {
    xy.insert(xy.end(), {1250 + x / 64.0, 2450 + y / 64.0});
    x += a;
    y += b;
  }
  ASSERT_EQ(x, 0);
  ASSERT_EQ(y, 0);
  platform::Shape shape;
  auto& g = shape.graphics;
  g.lineStyle(2, 0xFFFFFF);
  g.moveTo(xy[0], xy[1]);
  for (size_t i = 2; i < xy.size(); i += 2) g.lineTo(xy[i], xy[i + 1]);
  g.lineTo(xy[0], xy[1]);
  BitmapData img(kSide, kSide, true, 0);
  img.draw(shape);
  Errors e;
  for (int row : {2100, 2400, 2449, 2450, 2499}) {
    const std::vector<double> ref =
        reference([&](double at, Intervals& o) { outline(xy, 1, row + at, o); }, kSide, 1);
    for (int px = 0; px < kSide; ++px) {
      const double got = double(img.getPixel32(px, row) >> 24);
      const double want = ref[size_t(px)];
      const double err = std::fabs(got - want);
      if ((got > 0 && got < 255) || (want > 0.5 && want < 254.5) || err >= 1) {
        e.sum += err;
        ++e.n;
        if (err > e.max) {
          e.max = err;
          e.maxX = px;
          e.maxY = row;
        }
      }
    }
  }
  ASSERT_GT(e.n, 0);
  EXPECT_LE(e.sum / e.n, kCaseMeanLimit) << "over " << e.n << " edge pixels";
  EXPECT_LE(e.max, kMaxLimit) << "at " << e.maxX << "," << e.maxY << " drawn "
                              << (img.getPixel32(e.maxX, e.maxY) >> 24);
  std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", "outline of many corners",
              e.sum / e.n, e.max, e.n);
}

}  // namespace

namespace {

// Shapes from coordinates as far as a double goes that cross the picture: each drawn where the
// exact figure through its coordinates lies there.
TEST(ShapeCoverage, FarOffShapesMatchTheExactShape) {
  constexpr int kWidth = 384, kHeight = 216;
  // The line from (-1e19, 37) to (3.7e18, 190) crosses the picture at this height (level to
  // within 1e-14 of a pixel there).
  constexpr double kLevel = 148.67883211678833;
  // The circle of radius 1e19 about (6e18 - 1024, 8e18 + 1024) crosses it along the line
  // 0.6 x + 0.8 y = 204.8 (to within 1e-13), the disc on the far side from the origin.
  const double cx = 6e18 - 1024, cy = 8e18 + 1024;
  auto across = [](double offset, double y) { return (offset - 0.8 * y) / 0.6; };
  struct Far {
    std::string name;
    std::function<void(platform::Graphics&)> build;
    std::function<void(double, Intervals&)> shape;
  };
  const std::vector<Far> cases{
      {"far line",
       [](platform::Graphics& g) {
         g.lineStyle(2, 0xFFFFFF);
         g.moveTo(-1e19, 37);
         g.lineTo(3.7e18, 190);
       },
       [](double y, Intervals& o) { capsule(-10, kLevel, 400, kLevel, 1, y, o); }},
      {"far diagonal line",
       [](platform::Graphics& g) {
         g.lineStyle(1.5, 0xFFFFFF);
         g.moveTo(-1e19, -1e19);
         g.lineTo(1e19, 1e19);
       },
       [](double y, Intervals& o) { capsule(-10, -10, 400, 400, 0.75, y, o); }},
      {"line from the largest coordinates",
       [](platform::Graphics& g) {
         g.lineStyle(3, 0xFFFFFF);
         g.moveTo(-1.5e308, 120.25);
         g.lineTo(1.5e308, 120.25);
       },
       [](double y, Intervals& o) { capsule(-10, 120.25, 400, 120.25, 1.5, y, o); }},
      {"far filled triangle",
       [](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         g.moveTo(-1e19, 37);
         g.lineTo(3.7e18, 190);
         g.lineTo(-1e19, 1e19);
         g.endFill();
       },
       [](double y, Intervals& o) {
         if (y > kLevel) o.push_back({-10, 400});
       }},
      {"far filled triangle across",
       [](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         g.moveTo(-1e19, -1e19);
         g.lineTo(1e19, 1e19);
         g.lineTo(-1e19, 1e19);
         g.endFill();
       },
       [](double y, Intervals& o) {
         o.push_back({-10, y});
       }},
      {"far filled circle",
       [&](platform::Graphics& g) {
         g.beginFill(0xFFFFFF);
         g.drawCircle(cx, cy, 1e19);
         g.endFill();
       },
       [&](double y, Intervals& o) {
         o.push_back({across(204.8, y), 400});
       }},
      {"far outlined circle",
       [&](platform::Graphics& g) {
         g.lineStyle(3, 0xFFFFFF);
         g.drawCircle(cx, cy, 1e19);
       },
       [&](double y, Intervals& o) {
         o.push_back({across(203.3, y), across(206.3, y)});
       }},
  };
  for (const Far& c : cases) {
    platform::Shape shape;
    c.build(shape.graphics);
    BitmapData img(kWidth, kHeight, true, 0);
    img.draw(shape);
    const std::vector<double> ref = reference(c.shape, kWidth, kHeight);
    const Errors e = compare(img, ref);
    ASSERT_GT(e.n, 0) << c.name;
    EXPECT_LE(e.sum / e.n, kCaseMeanLimit) << c.name << ": over " << e.n << " edge pixels";
    EXPECT_LE(e.max, kMaxLimit) << c.name << ": at " << e.maxX << "," << e.maxY << " drawn "
                                << (img.getPixel32(e.maxX, e.maxY) >> 24) << ", exactly "
                                << ref[size_t(e.maxY * kWidth + e.maxX)];
    std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", c.name.c_str(), e.sum / e.n,
                e.max, e.n);
  }
}

}  // namespace

namespace {

// A fill of many long edges, which the rasteriser would walk again and again in rows that hold
// more cells than its buffer, is filled in pieces cut from it: a star of 2,000 spikes.
TEST(ShapeCoverage, ManyLongEdgesMatchTheExactShape) {
  constexpr int kWidth = 128, kHeight = 96, kSpikes = 1000;
  std::vector<double> star;
  for (int i = 0; i < 2 * kSpikes; ++i) {
    const double a = std::numbers::pi * i / kSpikes, r = i % 2 ? 3.3 : 45.7;
    star.insert(star.end(), {64.3 + r * std::cos(a), 47.6 + r * std::sin(a)});
  }
  platform::Shape shape;
  auto& g = shape.graphics;
  g.beginFill(0xFFFFFF);
  g.moveTo(star[0], star[1]);
  for (size_t i = 2; i < star.size(); i += 2) g.lineTo(star[i], star[i + 1]);
  g.endFill();
  BitmapData img(kWidth, kHeight, true, 0);
  img.draw(shape);
  const std::vector<double> ref =
      reference([&](double y, Intervals& o) { polygon(star, y, o); }, kWidth, kHeight);
  const Errors e = compare(img, ref);
  ASSERT_GT(e.n, 0);
  EXPECT_LE(e.sum / e.n, kCaseMeanLimit) << "over " << e.n << " edge pixels";
  EXPECT_LE(e.max, kMaxLimit) << "at " << e.maxX << "," << e.maxY << " drawn "
                              << (img.getPixel32(e.maxX, e.maxY) >> 24) << ", exactly "
                              << ref[size_t(e.maxY * kWidth + e.maxX)];
  std::printf("  %-32s mean %.2f  max %5.1f  over %d edge pixels\n", "star of long spikes",
              e.sum / e.n, e.max, e.n);
}

}  // namespace
