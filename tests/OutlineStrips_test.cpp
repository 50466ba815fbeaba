// An outline drawn strip by strip must give every pixel what the whole outline gives it, bit for
// bit: for any strips, any outline (edges along rows and columns, corners on row boundaries,
// curves, several contours, either fill rule) and any rows drawn; and the strips split() chooses
// for the shapes it cuts (large rings, boxes, triangles) must be drawn the same too.
#include "platform/raster/OutlineStrips.h"

#include <gtest/gtest.h>

#include FT_OUTLINE_H

#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

namespace {

using platform::raster::OutlineStrips;

// An outline built in pixels.
struct Outline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  int flags = 0;

  void add(double x, double y, char tag = FT_CURVE_TAG_ON) {
    points.push_back({FT_Pos(std::lround(x * 64)), FT_Pos(std::lround(y * 64))});
    tags.push_back(tag);
  }
  void close() { contours.push_back(short(points.size() - 1)); }
  // A regular polygon of n corners about (cx, cy), turning one way or the other.
  void polygon(double cx, double cy, double r, int n, double turn, bool positive) {
    for (int i = 0; i < n; ++i) {
      const double a = turn + 2 * std::numbers::pi * i / n * (positive ? 1 : -1);
      add(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    close();
  }
  // A circle as chords within a fortieth of a pixel.
  void circle(double cx, double cy, double r, bool positive) {
    polygon(cx, cy, r, int(std::ceil(std::numbers::pi / std::acos(1 - 0.025 / r))), 0, positive);
  }
  FT_Outline view() {
    FT_Outline o{};
    o.n_points = short(points.size());
    o.n_contours = short(contours.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = contours.data();
    o.flags = flags;
    return o;
  }
};

// The coverage the rasteriser gives each pixel of a box, -1 where it gives none.
struct Picture {
  int x0, y0, width, height;
  std::vector<int> coverage;
  int twice = 0;  // pixels given coverage more than once

  Picture(int left, int top, int right, int bottom)
      : x0(left),
        y0(top),
        width(right - left),
        height(bottom - top),
        coverage(size_t(width) * height, -1) {}
  bool operator==(const Picture& o) const { return coverage == o.coverage; }
  // Where two pictures differ first, for the test's message.
  friend void PrintTo(const Picture& p, std::ostream* os) {
    int cover = 0;
    for (int c : p.coverage) cover += c > 0;
    *os << p.width << "x" << p.height << " from (" << p.x0 << ", " << p.y0 << "), " << cover
        << " pixels covered";
  }

  static void spans(int y, int count, const FT_Span* spans, void* user) {
    Picture& p = *static_cast<Picture*>(user);
    for (int i = 0; i < count; ++i) {
      for (int x = spans[i].x; x < spans[i].x + spans[i].len; ++x) {
        int& c = p.coverage[size_t(y - p.y0) * size_t(p.width) + size_t(x - p.x0)];
        if (c != -1) ++p.twice;
        c = spans[i].coverage;
      }
    }
  }
};

class OutlineStripsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
  void TearDown() override { FT_Done_FreeType(library_); }

  void draw(FT_Outline& o, Picture& p, int y0, int y1) {
    FT_Raster_Params params{};
    params.source = &o;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = Picture::spans;
    params.user = &p;
    params.clip_box = {p.x0, y0, p.x0 + p.width, y1};
    ASSERT_EQ(FT_Outline_Render(library_, &o, &params), 0);
  }
  // The outline drawn whole, and strip by strip, over the rows [y0, y1) of the box.
  Picture whole(Outline& outline, int x0, int y0, int x1, int y1) {
    Picture p(x0, y0, x1, y1);
    FT_Outline o = outline.view();
    draw(o, p, y0, y1);
    return p;
  }
  Picture inStrips(const OutlineStrips& strips, int x0, int y0, int x1, int y1) {
    Picture p(x0, y0, x1, y1);
    for (int s = 0; s < strips.count(); ++s) {
      FT_Outline o = strips.outline(s);
      draw(o, p, std::max(y0, strips.top(s)), std::min(y1, strips.bottom(s)));
    }
    EXPECT_EQ(p.twice, 0);
    return p;
  }

  FT_Library library_ = nullptr;
};

TEST_F(OutlineStripsTest, AnyStripsDrawWhatTheWholeOutlineDraws) {
  std::mt19937 rng(7);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
  OutlineStrips strips;
  int cut = 0;
  for (int k = 0; k < 1500; ++k) {
    Outline outline;
    outline.flags = k % 2 ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    // Every other outline on a coarse grid: edges along rows and columns, corners on row
    // boundaries and in the same column.
    const bool grid = k % 4 >= 2;
    const int contours = 1 + int(rng() % 3);
    for (int c = 0; c < contours; ++c) {
      const int n = 3 + int(rng() % 30);
      const bool curved = rng() % 8 == 0;
      for (int i = 0; i < n; ++i) {
        double x = uniform(-30, 230), y = uniform(-30, 230);
        if (grid) {
          x = std::round(x / 16) * 16 + double(rng() % 3) / 64;
          y = std::round(y / 8) * 8;
        }
        outline.add(x, y, curved && i % 2 ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
      }
      outline.close();
    }
    // Strips of 1 to 80 rows over some of the rows, drawn over some of those.
    std::vector<int> tops{int(rng() % 60) - 20};
    const int bottom = tops[0] + 1 + int(rng() % 240);
    while (tops.back() < bottom)
      tops.push_back(std::min(bottom, tops.back() + 1 + int(rng() % 80)));
    const int y0 = std::min(bottom - 1, tops.front() + int(rng() % 8));
    const int y1 = std::max(y0 + 1, bottom - int(rng() % 8));
    FT_Outline o = outline.view();
    strips.cut(o, tops);
    cut += strips.count() > 1;
    ASSERT_EQ(inStrips(strips, -40, y0, 240, y1), whole(outline, -40, y0, 240, y1))
        << "outline " << k << ", " << strips.count() << " strips";
  }
  EXPECT_GT(cut, 1000);
}

TEST_F(OutlineStripsTest, SplitDrawsWhatTheWholeOutlineDraws) {
  struct Case {
    const char* name;
    int kind;  // 0 ring, 1 box outline, 2 disc, 3 triangle outline, 4 hexagon outline
    double r;
    int cut;  // whether split() cuts it: 1 it does, 0 it does not, -1 either
  };
  const Case cases[] = {
      {"small ring", 0, 24, 0},      {"large ring", 0, 200, 1}, {"ring far taller", 0, 900, 1},
      {"small box", 1, 20, 0},       {"large box", 1, 150, 1},  {"disc", 2, 150, -1},
      {"large triangle", 3, 250, 1}, {"hexagon", 4, 120, -1},
  };
  OutlineStrips strips;
  for (const Case& c : cases) {
    for (const bool evenOdd : {false, true}) {
      Outline outline;
      outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
      const double cx = c.r + 3.3, cy = c.r + 2.7;
      switch (c.kind) {
        case 0:
          outline.circle(cx, cy, c.r, true);
          outline.circle(cx, cy, c.r - 3, false);
          break;
        case 1:
          outline.polygon(cx, cy, c.r * std::numbers::sqrt2, 4, std::numbers::pi / 4, true);
          outline.polygon(cx, cy, (c.r - 2) * std::numbers::sqrt2, 4, std::numbers::pi / 4, false);
          break;
        case 2:
          outline.circle(cx, cy, c.r, true);
          break;
        default: {
          const int n = c.kind == 3 ? 3 : 6;
          outline.polygon(cx, cy, c.r, n, 0.3, true);
          outline.polygon(cx, cy, c.r - 5, n, 0.3, false);
        }
      }
      const int size = int(2 * c.r + 8);
      // All rows, and only some of them (as a picture that shows part of the shape).
      for (const auto& [y0, y1] : {std::pair{0, size}, std::pair{size / 3, size / 3 + size / 2}}) {
        FT_Outline o = outline.view();
        const int n = strips.split(o, y0, y1);
        SCOPED_TRACE(::testing::Message() << c.name << (evenOdd ? ", even-odd" : "") << ", rows "
                                          << y0 << " to " << y1 << ": " << n << " strips");
        if (y0 == 0 && c.cut >= 0) {
          EXPECT_EQ(n > 0, c.cut == 1);
        }
        if (n == 0) continue;
        EXPECT_EQ(strips.top(0), y0);
        EXPECT_EQ(strips.bottom(n - 1), y1);
        EXPECT_EQ(inStrips(strips, 0, y0, size, y1), whole(outline, 0, y0, size, y1));
      }
    }
  }
}

}  // namespace
