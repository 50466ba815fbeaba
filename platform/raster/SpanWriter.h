#pragma once

// The rasteriser's spans on their way into the target: the writer that blends them, the spans
// kept of an outline and their replay, and the drawing of an outline's coverage in a box of rows.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/OutlineStrips.h"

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

// The spans the rasteriser gave for one outline, call by call, with rows and x from a
// whole-pixel origin; they reach width pixels right of it.
struct SpanRecord {
  struct Call {
    int y;
    uint32_t first, count;
  };
  std::vector<Call> calls;
  std::vector<FT_Span> spans;
  int width = 0;
  void clear() {
    calls.clear();
    spans.clear();
  }
};

// The coverage of one layer: an outline in 26.6 fixed point with its origin on the target, or
// (outline null) every pixel of the box wholly.
struct Coverage {
  FT_Library library = nullptr;
  FT_Outline* outline = nullptr;
  int ox = 0, oy = 0;
  // Spans of an earlier outline to blend instead of rasterising this one, from (ox, oy).
  const SpanRecord* replay = nullptr;
  // Where to keep the rasteriser's spans, from (ox + recordX, oy + recordY), when it draws the
  // outline in one piece.
  SpanRecord* record = nullptr;
  int recordX = 0, recordY = 0;
  // The outline cut into strips of rows for the box's rows, drawn strip by strip; null to draw it
  // whole.
  const OutlineStrips* strips = nullptr;
};

// Blends recorded spans, their origin at (w.ox, w.oy), cut to the box. Cutting the spans gives
// what the rasteriser gives with the box as its clip: it clips whole rows, and pixels left of the
// clip still add their cover to those right of it.
void replaySpans(const SpanRecord& rec, const PixelBox& box, const SpanWriter& w);

// Blends the spans of the coverage in the rows [box.y0, box.y1) with the given rasteriser;
// false when the rasteriser fails.
bool blendRows(FT_Library library, const PixelBox& box, const Coverage& coverage,
               const SpanWriter& w);

}  // namespace platform::raster
