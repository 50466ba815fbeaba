// The cost of drawing a named image through the image transform, beside a plain pixel copy of
// the same picture: the toy composites its 768x432 image "screen" onto the 384x216 screen
// every step, turned while the picture rotates.

#include <benchmark/benchmark.h>

#include <memory>

#include "lanthorn/Gfx.h"
#include "platform/BitmapData.h"
#include "tests/support/LogicalScreen.h"

namespace Gfx = lanthorn::Gfx;

namespace {

void setup() {
  testsupport::useLogicalScreen(384, 216);
  Gfx::reset();
  Gfx::images.clear();
  Gfx::imageindex.clear();
  Gfx::createimage("screen", 768, 432);
  platform::BitmapData& picture = *Gfx::images.back();
  for (int y = 0; y < 432; ++y)
    for (int x = 0; x < 768; ++x) {
      // Mostly opaque shapes over transparent ground, like the toy's picture.
      const bool filled = ((x / 24) + (y / 24)) % 3 != 0;
      picture.setPixel32(x, y, filled ? 0xFF000000u | uint32_t(x * 331 + y * 17) : 0u);
    }
}

void BM_DrawImageRotated7(benchmark::State& state) {
  setup();
  Gfx::rotation(7);
  for (auto _ : state) {
    Gfx::drawimage(-192, -108, "screen");
    benchmark::DoNotOptimize(Gfx::backbuffer->pixels());
  }
  Gfx::reset();
  state.SetItemsProcessed(state.iterations() * 384 * 216);
}
BENCHMARK(BM_DrawImageRotated7)->Unit(benchmark::kMicrosecond);

void BM_DrawImageTinted(benchmark::State& state) {
  setup();
  Gfx::imagecolor(0xC0E0FF);
  for (auto _ : state) {
    Gfx::drawimage(-192, -108, "screen");
    benchmark::DoNotOptimize(Gfx::backbuffer->pixels());
  }
  Gfx::reset();
  state.SetItemsProcessed(state.iterations() * 384 * 216);
}
BENCHMARK(BM_DrawImageTinted)->Unit(benchmark::kMicrosecond);

// The fast path: no transform in force, one unblended copy.
void BM_DrawImageStraight(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    Gfx::drawimage(-192, -108, "screen");
    benchmark::DoNotOptimize(Gfx::backbuffer->pixels());
  }
  state.SetItemsProcessed(state.iterations() * 384 * 216);
}
BENCHMARK(BM_DrawImageStraight)->Unit(benchmark::kMicrosecond);

void BM_CopyPixels(benchmark::State& state) {
  setup();
  const platform::BitmapData& picture = *Gfx::images.back();
  for (auto _ : state) {
    Gfx::backbuffer->copyPixels(picture, {192, 108, 384, 216}, {0, 0});
    benchmark::DoNotOptimize(Gfx::backbuffer->pixels());
  }
  state.SetItemsProcessed(state.iterations() * 384 * 216);
}
BENCHMARK(BM_CopyPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
