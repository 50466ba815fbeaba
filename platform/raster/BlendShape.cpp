#include "platform/raster/BlendShape.h"

#include <cstdint>

#include "platform/PixelBlend.h"
#include "platform/raster/BandPool.h"
#include "platform/raster/PendingShapes.h"
#include "platform/raster/SpanWriter.h"

namespace platform::raster {

bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]) {
  if (box.empty()) return true;
  target.markDirty(box);
  // With threads to blend them, and pictures that pay for them, the shapes wait for the
  // surface's next use and are blended together in bands of rows.
  if (shapeThreads() > 1) {
    PendingShapes& pending = target.pendingShapes();
    if (pending.waits()) {
      if (!pending.add(box, coverage, sources)) return false;
      target.shapesWait();
      if (pending.full()) target.settle();
      return true;
    }
    pending.drawnNow(box, coverage);
  }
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
  if (coverage.replay) {
    replaySpans(*coverage.replay, box, w);
    return true;
  }
  return blendRows(coverage.library, box, coverage, w);
}

}  // namespace platform::raster
