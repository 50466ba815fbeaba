#pragma once

// The spans the rasteriser gave for an outline, kept to be blended again.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace platform::raster {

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

}  // namespace platform::raster
