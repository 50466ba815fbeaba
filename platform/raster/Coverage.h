#pragma once

// What a layer covers, as blendShape is handed it.

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/raster/OutlineStrips.h"
#include "platform/raster/SpanRecord.h"

namespace platform::raster {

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

}  // namespace platform::raster
