// Sampling a row four pixels at a time must read exactly the pixels that reading each pixel's
// centre one at a time reads: the same inside and outside the source, the same alpha set, the
// same colour transform, for any matrix (turned, scaled, flipped, far off, not finite), any row
// length (long ones too) and any start.
#include "platform/PixelSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using platform::pixelsample::Row;
using platform::pixelsample::sampleRow;

TEST(PixelSample, FourAtATimeReadsWhatOneAtATimeReads) {
  if (!platform::pixelsample::wide()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(-1, 1);
  const int width = 23, height = 11;
  std::vector<uint32_t> source(size_t(width) * height);
  for (uint32_t& p : source) p = rng();
  uint32_t colour[4][256];
  for (int k = 0; k < 4; ++k) {
    for (uint32_t& c : colour[k]) c = rng() & (0xFFu << (8 * k));
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Matrices: turns and scales near the source, steps of a hair, far off, not finite.
  const double odd[] = {0, -0.0, 1e-300, 1e12, -1e12, inf, -inf, nan};
  for (int trial = 0; trial < 3000; ++trial) {
    Row r{};
    r.a = unit(rng) * 2;
    r.b = unit(rng) * 2;
    r.cu = unit(rng) * 30;
    r.cv = unit(rng) * 15;
    r.tx = unit(rng) * 20 + 8;
    r.ty = unit(rng) * 10 + 4;
    // Now and then a row longer than the pieces the samples are worked out in, turned gently
    // enough to stay over the source.
    const bool longRow = trial % 7 == 0;
    const int n = longRow ? 250 + int(rng() % 300) : int(rng() % 38);
    if (longRow) {
      r.a *= 0.03;
      r.b *= 0.015;
    }
    const int x0 = int(rng() % 60) - 30;
    const double pick = odd[rng() % 8];
    const bool far = rng() % 2 == 1;
    const double whole = double(rng() % 4);
    // Odd values in one part or another; one source row; centres exactly on the source's edges
    // (0 is inside, the width and the height are not).
    if (trial % 10 == 0) r.a = pick;
    if (trial % 10 == 1) r.tx = pick;
    if (trial % 10 == 2) r.cv = pick;
    if (trial % 10 == 3) r.b = 0, r.ty = std::floor(r.ty) + 0.5;
    if (trial % 10 == 4) r.a = 0, r.cu = 0, r.tx = far ? double(width) : 0.0;
    if (trial % 10 == 5) r.b = 0, r.cv = 0, r.ty = far ? double(height) : 0.0;
    if (trial % 10 == 6) r.a = 1, r.cu = 0, r.tx = -(x0 + 0.5) - whole;
    if (trial % 10 == 7) r.b = -1, r.cv = 0, r.ty = x0 + 0.5 + whole - 1;
    r.source = source.data();
    r.width = width;
    r.height = height;
    r.set = trial % 2 ? 0xFF000000u : 0u;
    r.colour = trial % 3 == 0 ? colour : nullptr;
    std::vector<uint32_t> wide(size_t(n) + 1, 0xDEADBEEFu), one(size_t(n) + 1, 0xDEADBEEFu);
    sampleRow(r, x0, n, wide.data());
    sampleRow(r, x0, n, one.data(), true);
    ASSERT_EQ(wide, one) << "trial " << trial << ": a " << r.a << " cu " << r.cu << " tx " << r.tx
                         << " b " << r.b << " cv " << r.cv << " ty " << r.ty << ", " << n
                         << " pixels from " << x0;
  }
}

}  // namespace
