// The blending of many pixels at a time must give exactly what BitmapData::blend gives one
// pixel at a time, over opaque and see-through targets, whatever the row length and start, in
// every version of the loops the processor can run.
#include "platform/PixelBlend.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::BitmapData;
using platform::pixelblend::Loops;

// Pixels with the alphas and channels that matter most (0, 1, 127, 128, 254, 255) and random
// ones between.
std::vector<uint32_t> mixedPixels(std::mt19937& rng, size_t n, bool opaqueOnly) {
  static const uint32_t edges[] = {0, 1, 127, 128, 254, 255};
  std::vector<uint32_t> out(n);
  for (uint32_t& p : out) {
    auto part = [&] { return rng() % 3 == 0 ? edges[rng() % 6] : rng() & 0xFF; };
    const uint32_t a = opaqueOnly ? 255 : part();
    p = (a << 24) | (part() << 16) | (part() << 8) | part();
  }
  return out;
}

struct Target {
  const char* name;
  bool opaqueTarget;
  bool opaquePixels;  // every destination pixel has alpha 255
};

const Target kTargets[] = {
    {"opaque target", true, true},
    {"see-through target, opaque pixels", false, true},
    {"see-through target, mixed pixels", false, false},
};

#if defined(QUORLEN_BLEND4)
// The rounding division by 255 of the 16-bit lanes, for every value a lane can hold.
TEST(PixelBlend, DivisionBy255ForEveryLaneValue) {
  for (uint32_t t = 0; t < 65536; t += 8) {
    alignas(16) uint16_t in[8], out[8];
    for (uint32_t k = 0; k < 8; ++k) in[k] = uint16_t(t + k);
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    platform::pixelblend::div255(_mm_load_si128(reinterpret_cast<__m128i*>(in))));
    for (uint32_t k = 0; k < 8; ++k) {
      ASSERT_EQ(out[k], (in[k] + (in[k] >> 8)) >> 8) << in[k];
    }
  }
}
#endif

// Every version of the loops this processor can run.
std::vector<const Loops*> everyLoops() {
  std::vector<const Loops*> out{&platform::pixelblend::baseLoops()};
  if (const Loops* wide = platform::pixelblend::avx2Loops()) out.push_back(wide);
  return out;
}

TEST(PixelBlend, TheWidestLoopsAreChosen) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    ASSERT_NE(platform::pixelblend::avx2Loops(), nullptr);
    EXPECT_EQ(&platform::pixelblend::loops(), platform::pixelblend::avx2Loops());
    return;
  }
#endif
  EXPECT_EQ(platform::pixelblend::avx2Loops(), nullptr);
  EXPECT_EQ(&platform::pixelblend::loops(), &platform::pixelblend::baseLoops());
}

// Runs of every length up to 40, starting at every place within eight pixels, with pixels
// around them that must stay as they were.
constexpr int kMaxRun = 40;
constexpr size_t kGuard = 8;

// Calls blend(dst, n) on n pixels at offset start of a buffer of pixels, and checks that the
// pixels become expected (what one pixel at a time gives) and those around them stay.
template <class Blend>
void checkRun(std::mt19937& rng, const Target& t, int n, size_t start, const char* loops,
              Blend blend, const std::vector<uint32_t>& src, const char* what) {
  std::vector<uint32_t> buffer = mixedPixels(rng, size_t(n) + 2 * kGuard, t.opaquePixels);
  std::vector<uint32_t> expected = buffer;
  for (int i = 0; i < n; ++i) {
    uint32_t& d = expected[start + size_t(i)];
    d = BitmapData::blend(d, src.size() == 1 ? src[0] : src[size_t(i)], t.opaqueTarget);
  }
  blend(buffer.data() + start, n);
  ASSERT_EQ(buffer, expected) << what << ", " << loops << ", " << t.name << ", " << n
                              << " pixels from " << start;
}

TEST(PixelBlend, RowMatchesOnePixelAtATime) {
  std::mt19937 rng(7);
  for (const Loops* l : everyLoops()) {
    for (const Target& t : kTargets) {
      for (int n = 0; n <= kMaxRun; ++n) {
        for (size_t start = 0; start < kGuard; ++start) {
          // Sources now and then all clear over a whole group, as the edges of shapes have.
          std::vector<uint32_t> src = mixedPixels(rng, size_t(n), false);
          if (rng() % 4 == 0) {
            for (uint32_t& p : src) p &= rng() % 2 ? 0xFFFFFFu : 0xFFFFFFFFu;
          }
          checkRun(
              rng, t, n, start, l->name,
              [&](uint32_t* dst, int m) {
                platform::pixelblend::blendRow(dst, src.data(), m, t.opaqueTarget, *l);
              },
              src, "row");
        }
      }
    }
  }
}

TEST(PixelBlend, SpanOfOneColourMatchesOnePixelAtATime) {
  std::mt19937 rng(11);
  for (const Loops* l : everyLoops()) {
    for (const Target& t : kTargets) {
      for (uint32_t alpha : {0u, 1u, 128u, 179u, 254u, 255u}) {
        for (int n = 0; n <= kMaxRun; ++n) {
          for (size_t start = 0; start < kGuard; ++start) {
            const std::vector<uint32_t> src{(alpha << 24) | uint32_t(rng() & 0xFFFFFF)};
            checkRun(
                rng, t, n, start, l->name,
                [&](uint32_t* dst, int m) {
                  platform::pixelblend::blendSpan(dst, src[0], m, t.opaqueTarget, *l);
                },
                src, "span");
          }
        }
      }
    }
  }
}

TEST(PixelBlend, FillSetsEveryPixelOfTheRunAndNoOther) {
  std::mt19937 rng(13);
  for (const Loops* l : everyLoops()) {
    for (int n = 0; n <= kMaxRun; ++n) {
      for (size_t start = 0; start < kGuard; ++start) {
        std::vector<uint32_t> buffer = mixedPixels(rng, size_t(n) + 2 * kGuard, false);
        std::vector<uint32_t> expected = buffer;
        const uint32_t v = rng();
        std::fill_n(expected.begin() + ptrdiff_t(start), n, v);
        platform::pixelblend::fillSpan(buffer.data() + start, v, n, *l);
        ASSERT_EQ(buffer, expected) << l->name << ", " << n << " pixels from " << start;
      }
    }
  }
}

// Every source alpha and channel value against every destination value of a channel: the
// rounding of the 16-bit lanes is that of the scalar blend over opaque pixels.
TEST(PixelBlend, EveryAlphaAndChannelOverOpaque) {
  std::vector<uint32_t> src, dst;
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t s = 0; s < 256; s += 3) {
      for (uint32_t d = 0; d < 256; d += 5) {
        src.push_back((a << 24) | (s << 16) | (d << 8) | (255 - s));
        dst.push_back(0xFF000000u | (d << 16) | (s << 8) | (255 - d));
      }
    }
  }
  std::vector<uint32_t> expected = dst;
  for (size_t i = 0; i < dst.size(); ++i) expected[i] = BitmapData::blend(dst[i], src[i], true);
  for (const Loops* l : everyLoops()) {
    std::vector<uint32_t> row = dst;
    platform::pixelblend::blendRow(row.data(), src.data(), int(row.size()), true, *l);
    EXPECT_EQ(row, expected) << l->name;

    // One colour over a span, for every alpha (with colours spread over the channels).
    for (uint32_t a = 0; a < 256; ++a) {
      const uint32_t colour = (a << 24) | ((a * 0x9E3779B1u) >> 8);
      std::vector<uint32_t> span(dst.begin(), dst.begin() + 4099);
      std::vector<uint32_t> one = span;
      for (uint32_t& d : one) d = BitmapData::blend(d, colour, true);
      platform::pixelblend::blendSpan(span.data(), colour, int(span.size()), true, *l);
      ASSERT_EQ(span, one) << l->name << ", " << std::hex << colour;
    }
  }
}

// The spans of a shape's rows: as the rasteriser gives them, and to be drawn one at a time.
struct RowSpan {
  short x;
  unsigned short len;
  unsigned char coverage;
};
struct RowOfSpans {
  int y;
  std::vector<RowSpan> spans;
};

// The colours of a shape by coverage: its colour with its alpha scaled by the coverage.
std::vector<uint32_t> shapeSources(uint32_t colour) {
  std::vector<uint32_t> out(256);
  for (uint32_t c = 0; c < 256; ++c) {
    out[c] = (colour & 0xFFFFFFu) | (((colour >> 24) * c + 127) / 255) << 24;
  }
  return out;
}

// Draws the rows of spans on a copy of image (rows of width pixels) both grouped and one span
// at a time, one pixel at a time, and checks that the two are the same, pixel for pixel, and
// that nothing outside the columns [lo, hi) was written.
void checkRows(const std::vector<RowOfSpans>& rows, const std::vector<uint32_t>& image, int width,
               const std::vector<uint32_t>& sources, bool opaqueTarget, int lo, int hi,
               const Loops& with, const std::string& what) {
  std::vector<uint32_t> grouped = image, expected = image;
  if (opaqueTarget) {
    // Pixels outside [lo, hi) of an opaque target made clear: a group of four or eight that
    // reached them would make them opaque.
    for (size_t i = 0; i < image.size(); ++i) {
      const int x = int(i % size_t(width));
      if (x < lo || x >= hi) grouped[i] = expected[i] = image[i] & 0xFFFFFFu;
    }
  }
  for (const RowOfSpans& r : rows) {
    uint32_t* row = grouped.data() + size_t(r.y) * size_t(width);
    platform::pixelblend::blendSpanRow(row, r.spans.data(), int(r.spans.size()), sources.data(),
                                       opaqueTarget, lo, hi, with);
    for (const RowSpan& s : r.spans) {
      for (int x = s.x; x < s.x + s.len; ++x) {
        uint32_t& d = expected[size_t(r.y) * size_t(width) + size_t(x)];
        d = BitmapData::blend(d, sources[s.coverage], opaqueTarget);
      }
    }
  }
  ASSERT_EQ(grouped, expected) << what << ", " << with.name;
}

// Rows of spans of every kind the rasteriser gives: single pixels of different coverage side by
// side, short and long spans, gaps, runs against either end of [lo, hi) and rows narrower than
// four pixels.
TEST(PixelBlend, GroupedSpansMatchOneSpanAtATime) {
  std::mt19937 rng(17);
  for (const Loops* l : everyLoops()) {
    for (const Target& t : kTargets) {
      for (int round = 0; round < 3000; ++round) {
        const int width = 1 + int(rng() % 90);
        const int lo = int(rng() % 3 == 0 ? 0 : rng() % uint32_t(width));
        const int hi = rng() % 3 == 0 ? width : lo + 1 + int(rng() % uint32_t(width - lo));
        RowOfSpans r{0, {}};
        int x = lo + (rng() % 2 ? 0 : int(rng() % 4));
        while (x < hi) {
          const uint32_t kind = rng() % 10;
          int len = kind < 6 ? 1 : kind < 9 ? 2 + int(rng() % 8) : 9 + int(rng() % 60);
          len = std::min(len, hi - x);
          const uint32_t c = rng() % 5 == 0 ? (rng() % 2 ? 255 : 0) : rng() % 256;
          r.spans.push_back({short(x), (unsigned short)(len), (unsigned char)(c)});
          x += len + (rng() % 4 == 0 ? int(rng() % 5) : 0);
        }
        const uint32_t alpha = rng() % 2 ? 255 : rng() % 256;
        const std::vector<uint32_t> sources = shapeSources((alpha << 24) | uint32_t(rng()));
        checkRows({r}, mixedPixels(rng, size_t(width), t.opaquePixels), width, sources,
                  t.opaqueTarget, lo, hi, *l, t.name);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// What the rasteriser gives for a ring (a circle's outline) and a hollow box, line width about
// one pixel, placed at random and often hanging off the target's edges.
// Only the columns [lo, hi) are drawn.
std::vector<RowOfSpans> rasterise(FT_Library library, std::mt19937& rng, int width, int height,
                                  int lo, int hi) {
  std::vector<FT_Vector> points;
  std::vector<short> contours;
  auto uniform = [&](double a, double b) {
    return a + (b - a) * double(rng() % 100000) / 100000.0;
  };
  const double cx = uniform(-10, width + 10), cy = uniform(-10, height + 10);
  const double r = uniform(1, 40), inner = r - uniform(0.5, 1.5);
  auto add = [&](double x, double y) {
    points.push_back({FT_Pos(std::lround(x * 64)), FT_Pos(std::lround(y * 64))});
  };
  if (rng() % 2) {
    const int n = 64;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * i / n;
      add(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    contours.push_back(short(points.size() - 1));
    for (int i = n; i-- > 0;) {
      const double a = 2 * std::numbers::pi * i / n;
      add(cx + inner * std::cos(a), cy + inner * std::sin(a));
    }
  } else {
    add(cx - r, cy - r), add(cx + r, cy - r), add(cx + r, cy + r), add(cx - r, cy + r);
    contours.push_back(short(points.size() - 1));
    add(cx - inner, cy - inner), add(cx - inner, cy + inner), add(cx + inner, cy + inner);
    add(cx + inner, cy - inner);
  }
  contours.push_back(short(points.size() - 1));
  std::vector<char> tags(points.size(), FT_CURVE_TAG_ON);
  FT_Outline outline{};
  outline.n_points = short(points.size());
  outline.n_contours = short(contours.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = contours.data();

  std::vector<RowOfSpans> rows;
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = [](int y, int count, const FT_Span* spans, void* user) {
    auto& out = *static_cast<std::vector<RowOfSpans>*>(user);
    RowOfSpans& r = out.emplace_back(RowOfSpans{y, {}});
    for (int i = 0; i < count; ++i)
      r.spans.push_back({spans[i].x, spans[i].len, spans[i].coverage});
  };
  params.user = &rows;
  params.clip_box = {lo, 0, hi, height};
  EXPECT_EQ(FT_Outline_Render(library, &outline, &params), 0);
  return rows;
}

TEST(PixelBlend, GroupedSpansOfOutlinesMatchOneSpanAtATime) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> done(library, FT_Done_FreeType);
  std::mt19937 rng(19);
  const int width = 61, height = 47;
  int edgePixels = 0;  // single pixels right after another: what grouping is for
  for (const Loops* l : everyLoops()) {
    for (const Target& t : kTargets) {
      std::vector<uint32_t> image = mixedPixels(rng, size_t(width * height), t.opaquePixels);
      for (int shape = 0; shape < 60; ++shape) {
        const int lo = shape % 2 ? 0 : int(rng() % 10);
        const int hi = width - (shape % 3 ? 0 : int(rng() % 10));
        const std::vector<RowOfSpans> rows = rasterise(library, rng, width, height, lo, hi);
        for (const RowOfSpans& r : rows) {
          for (size_t i = 1; i < r.spans.size(); ++i) {
            const RowSpan &a = r.spans[i - 1], &b = r.spans[i];
            edgePixels += a.len == 1 && b.len == 1 && a.x + 1 == b.x;
          }
        }
        const uint32_t alpha = rng() % 2 ? 255 : rng() % 256;
        const std::vector<uint32_t> sources = shapeSources((alpha << 24) | uint32_t(rng()));
        checkRows(rows, image, width, sources, t.opaqueTarget, lo, hi, *l,
                  std::string(t.name) + ", shape " + std::to_string(shape));
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(edgePixels, 1000);
}

}  // namespace
