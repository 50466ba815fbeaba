// The four-at-a-time blending must give exactly what BitmapData::blend gives one pixel at a
// time, over opaque and see-through targets, whatever the row length.
#include "platform/PixelBlend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using platform::BitmapData;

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

TEST(PixelBlend, RowMatchesOnePixelAtATime) {
  std::mt19937 rng(7);
  for (const Target& t : kTargets) {
    for (int n : {0, 1, 3, 4, 5, 8, 13, 64, 257}) {
      const std::vector<uint32_t> src = mixedPixels(rng, size_t(n), false);
      std::vector<uint32_t> dst = mixedPixels(rng, size_t(n), t.opaquePixels);
      std::vector<uint32_t> expected = dst;
      for (int i = 0; i < n; ++i) expected[i] = BitmapData::blend(dst[i], src[i], t.opaqueTarget);
      platform::pixelblend::blendRow(dst.data(), src.data(), n, t.opaqueTarget);
      EXPECT_EQ(dst, expected) << t.name << ", " << n << " pixels";
    }
  }
}

TEST(PixelBlend, SpanOfOneColourMatchesOnePixelAtATime) {
  std::mt19937 rng(11);
  for (const Target& t : kTargets) {
    for (uint32_t alpha : {0u, 1u, 128u, 179u, 254u, 255u}) {
      const uint32_t src = (alpha << 24) | (rng() & 0xFFFFFF);
      for (int n : {1, 4, 7, 100}) {
        std::vector<uint32_t> dst = mixedPixels(rng, size_t(n), t.opaquePixels);
        std::vector<uint32_t> expected = dst;
        for (uint32_t& d : expected) d = BitmapData::blend(d, src, t.opaqueTarget);
        platform::pixelblend::blendSpan(dst.data(), src, n, t.opaqueTarget);
        EXPECT_EQ(dst, expected) << t.name << ", alpha " << alpha << ", " << n << " pixels";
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
  std::vector<uint32_t> row = dst;
  platform::pixelblend::blendRow(row.data(), src.data(), int(row.size()), true);
  EXPECT_EQ(row, expected);

  // One colour over a span, for every alpha (with colours spread over the channels).
  for (uint32_t a = 0; a < 256; ++a) {
    const uint32_t colour = (a << 24) | ((a * 0x9E3779B1u) >> 8);
    std::vector<uint32_t> span(dst.begin(), dst.begin() + 4099);
    std::vector<uint32_t> one = span;
    for (uint32_t& d : one) d = BitmapData::blend(d, colour, true);
    platform::pixelblend::blendSpan(span.data(), colour, int(span.size()), true);
    ASSERT_EQ(span, one) << std::hex << colour;
  }
}

}  // namespace
