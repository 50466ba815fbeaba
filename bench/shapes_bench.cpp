// The cost of filled shapes beside plain rectangle fills of the same surface.
#include <benchmark/benchmark.h>

#include <memory>

#include "lanthorn/Gfx.h"
#include "platform/BitmapData.h"
#include "platform/Shape.h"
#include "platform/raster/BandPool.h"

namespace Gfx = lanthorn::Gfx;

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 432;
constexpr int kCircles = 1000;

// 1000 circles of radius 20 at alpha 0.7, spread over a transparent 768x432 surface. With
// state.range(0) = 0 they all lie alike on the pixel grid (as the dots of a pattern do) and share
// one coverage mask; with 1 each lies differently and is rasterised afresh.
void BM_FillCircles(benchmark::State& state) {
  const bool scattered = state.range(0) != 0;
  Gfx::clearscreeneachframe = true;
  Gfx::drawto = std::make_shared<platform::BitmapData>(kWidth, kHeight, true, 0);
  for (auto _ : state) {
    for (int i = 0; i < kCircles; ++i) {
      const double fraction = scattered ? i / double(kCircles) : 0.25;
      const double x = (i * 37) % kWidth + fraction;
      const double y = (i * 53) % kHeight + 0.5;
      Gfx::fillcircle(x, y, 20, 0x44891A, 0.7);
    }
    benchmark::DoNotOptimize(Gfx::drawto->pixels());
  }
  state.SetItemsProcessed(state.iterations() * kCircles);
  Gfx::drawto = nullptr;
}
BENCHMARK(BM_FillCircles)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One fillRect over the whole surface.
void BM_FillRectWholeSurface(benchmark::State& state) {
  platform::BitmapData surface(kWidth, kHeight, true, 0);
  for (auto _ : state) {
    surface.fillRect(surface.rect(), 0xB344891A);
    benchmark::DoNotOptimize(surface.pixels());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillRectWholeSurface)->Unit(benchmark::kMillisecond);

// 1000 fillRects of the circles' 40x40 bounding squares.
void BM_FillRectCircleSquares(benchmark::State& state) {
  platform::BitmapData surface(kWidth, kHeight, true, 0);
  for (auto _ : state) {
    for (int i = 0; i < kCircles; ++i) {
      const double x = (i * 37) % kWidth - 20;
      const double y = (i * 53) % kHeight - 20;
      surface.fillRect({x, y, 40, 40}, 0xB344891A);
    }
    benchmark::DoNotOptimize(surface.pixels());
  }
  state.SetItemsProcessed(state.iterations() * kCircles);
}
BENCHMARK(BM_FillRectCircleSquares)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 200 outlined shapes, one line wide, of radius 5 to 200 at scattered positions on the toy's
// 384x216 screen: state.range(0) picks circles (0), hexagons (1) or triangles (2).
void BM_OutlinedShapes(benchmark::State& state) {
  const int kind = int(state.range(0));
  Gfx::clearscreeneachframe = true;
  Gfx::drawto = std::make_shared<platform::BitmapData>(384, 216, false, 0xFF000000);
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const double x = (i * 37) % 384 + i / 200.0;
      const double y = (i * 53) % 216 + i / 300.0;
      const double r = 5 + (i * 71) % 196;
      if (kind == 0) {
        Gfx::drawcircle(x, y, r, 0x44891A);
      } else if (kind == 1) {
        Gfx::drawhexagon(x, y, r, i * 0.1, 0x44891A);
      } else {
        Gfx::drawtri(x, y, x + r, y + r * 0.5, x - r * 0.3, y + r, 0x44891A);
      }
    }
    benchmark::DoNotOptimize(Gfx::drawto->pixels());
  }
  state.SetItemsProcessed(state.iterations() * 200);
  Gfx::drawto = nullptr;
}
BENCHMARK(BM_OutlinedShapes)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// One filled circle at alpha 0.7 whose box is state.range(0) pixels on a side, drawn 100 times
// with state.range(1) threads: where drawing a shape in bands starts to pay. Wall time.
void BM_CircleBands(benchmark::State& state) {
  const double side = double(state.range(0));
  platform::setShapeThreads(int(state.range(1)));
  platform::Shape shape;
  shape.graphics.beginFill(0x44891A, 0.7);
  shape.graphics.drawCircle(side / 2 + 0.3, side / 2 + 0.3, side / 2 - 1.5);
  shape.graphics.endFill();
  platform::BitmapData bmp(int(side) + 2, int(side) + 2, true, 0);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) bmp.draw(shape);
  }
  platform::setShapeThreads(0);
}
BENCHMARK(BM_CircleBands)
    ->ArgNames({"side", "threads"})
    ->ArgsProduct({{48, 64, 96, 128, 192, 256}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
