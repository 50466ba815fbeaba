#include "platform/raster/BlendShape.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/PixelBlend.h"
#include "platform/raster/BandPool.h"
#include "platform/raster/SpanWriter.h"

namespace platform::raster {

namespace {

// Large shapes are drawn in horizontal bands on several threads at once. The rasteriser works
// row by row: what it gives a pixel does not depend on the clip box, so bands that split the
// rows between them make the same picture as one thread.
//
// A shape is split only when its box holds at least this many pixels, in bands of at least
// this many rows: below that, handing the bands out costs more than it saves (measured with
// the circles of BM_CircleBands: a 96x96 one loses, a 128x128 one gains a little).
constexpr int64_t kBandMinPixels = 128 * 128;
constexpr int kBandMinRows = 16;

// Whether a shape with this box is drawn in bands (when there are threads for them).
bool inBands(const PixelBox& box) {
  const int rows = box.y1 - box.y0;
  return int64_t(rows) * (box.x1 - box.x0) >= kBandMinPixels && rows >= 2 * kBandMinRows;
}

// A shape split into bands of rows.
struct BandJob {
  const PixelBox* box;
  const Coverage* coverage;
  const SpanWriter* writer;

  std::atomic<bool>* failed;  // set when the rasteriser fails on a band

  static void draw(const void* job, FT_Library library, int i, int bands) {
    const BandJob& j = *static_cast<const BandJob*>(job);
    const PixelBox& b = *j.box;
    const int rows = b.y1 - b.y0;
    const PixelBox band{b.x0, b.y0 + int(int64_t(rows) * i / bands), b.x1,
                        b.y0 + int(int64_t(rows) * (i + 1) / bands)};
    if (j.coverage->replay) {
      replaySpans(*j.coverage->replay, band, *j.writer);
    } else if (!blendRows(library, band, *j.coverage, *j.writer)) {
      j.failed->store(true);
    }
  }
};

}  // namespace

bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]) {
  if (box.empty()) return true;
  target.markDirty(box);
  SpanWriter w{target.pixels(), size_t(target.width()), coverage.ox,
               coverage.oy,     !target.transparent(),  sources};
  w.y1 = box.y1;
  if (!coverage.outline) {
    for (int y = box.y0; y < box.y1; ++y) {
      pixelblend::blendSpan(w.pixels + size_t(y) * w.stride + size_t(box.x0), sources[255],
                            box.x1 - box.x0, w.opaque);
    }
    return true;
  }
  if (inBands(box) && !coverage.record) {
    std::atomic<bool> failed{false};
    const BandJob job{&box, &coverage, &w, &failed};
    if (runBands(BandJob::draw, &job, (box.y1 - box.y0) / kBandMinRows, coverage.library)) {
      return !failed.load();
    }
  }
  if (coverage.replay) {
    replaySpans(*coverage.replay, box, w);
    return true;
  }
  return blendRows(coverage.library, box, coverage, w);
}

}  // namespace platform::raster
