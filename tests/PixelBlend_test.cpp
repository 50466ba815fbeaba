// The blending of many pixels at a time must give exactly what BitmapData::blend gives one
// pixel at a time, over opaque and see-through targets, whatever the row length and start, in
// every version of the loops the processor can run.
#include "platform/PixelBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using platform::BitmapData;
using platform::pixelblend::Loops;

// Pixels with the alphas and channels that matter most (0, 1, 127, 128, 254, 255) and random
// ones between; one in seeThroughOneIn has such an alpha and the others alpha 255 (all of them
// for 1, none for 0).
std::vector<uint32_t> mixedPixels(std::mt19937& rng, size_t n, int seeThroughOneIn) {
  static const uint32_t edges[] = {0, 1, 127, 128, 254, 255};
  std::vector<uint32_t> out(n);
  for (uint32_t& p : out) {
    auto part = [&] { return rng() % 3 == 0 ? edges[rng() % 6] : rng() & 0xFF; };
    const bool seeThrough = seeThroughOneIn > 0 && rng() % uint32_t(seeThroughOneIn) == 0;
    const uint32_t a = seeThrough ? part() : 255;
    p = (a << 24) | (part() << 16) | (part() << 8) | part();
  }
  return out;
}

struct Target {
  const char* name;
  bool opaqueTarget;
  int seeThroughOneIn;  // of the destination pixels (0: every one has alpha 255)
};

// Mostly opaque pixels on a see-through target take the loops from groups they blend many at a
// time to groups they blend one by one and back.
const Target kTargets[] = {
    {"opaque target", true, 0},
    {"see-through target, opaque pixels", false, 0},
    {"see-through target, mixed pixels", false, 1},
    {"see-through target, a few see-through pixels", false, 24},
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
  std::vector<uint32_t> buffer = mixedPixels(rng, size_t(n) + 2 * kGuard, t.seeThroughOneIn);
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
          std::vector<uint32_t> src = mixedPixels(rng, size_t(n), 1);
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
        std::vector<uint32_t> buffer = mixedPixels(rng, size_t(n) + 2 * kGuard, 1);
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

}  // namespace
