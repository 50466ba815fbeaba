#pragma once

// The rasteriser's spans on their way into the target: the writer that blends them, the replay
// of kept spans, and the drawing of an outline's coverage in a box of rows.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>

#include "platform/BitmapData.h"
#include "platform/raster/Coverage.h"
#include "platform/raster/SpanRecord.h"

namespace platform::raster {

// What blendShape needs to write spans into the target.
struct SpanWriter {
  uint32_t* pixels;
  size_t stride;
  int ox, oy;  // the outline's origin on the target
  bool opaque;
  const uint32_t* sources;
  int y1 = 0;  // the row below the shape's last: nothing is fetched from there on
};

// Blends recorded spans, their origin at (w.ox, w.oy), cut to the box. Cutting the spans gives
// what the rasteriser gives with the box as its clip: it clips whole rows, and pixels left of the
// clip still add their cover to those right of it.
void replaySpans(const SpanRecord& rec, const PixelBox& box, const SpanWriter& w);
// The same for spans kept elsewhere: count calls, whose spans are numbered from spans.
void replaySpans(const SpanRecord::Call* calls, size_t count, const FT_Span* spans, int width,
                 const PixelBox& box, const SpanWriter& w);

// Blends the spans of the outline, its origin at (w.ox, w.oy), in the box, only in its rows
// [top, bottom) (from the origin), and keeps them in keep when given (with w.pixels null they
// are only kept), rows and x from the origin; false when the rasteriser fails.
bool blendOutline(FT_Library library, const FT_Outline& outline, int top, int bottom,
                  const PixelBox& box, const SpanWriter& w, SpanRecord* keep = nullptr);

// Blends the spans of the coverage in the rows [box.y0, box.y1) with the given rasteriser,
// keeping them where the coverage says (with w.pixels null they are only kept); false when the
// rasteriser fails.
bool blendRows(FT_Library library, const PixelBox& box, const Coverage& coverage,
               const SpanWriter& w);

}  // namespace platform::raster
