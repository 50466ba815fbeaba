#pragma once

// Where a layer's contours go on their way to the target: the outline they are added to, and
// the drawing of that outline when it is full or the layer's tile is done.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/Geom.h"
#include "platform/raster/OutlineBuffer.h"
#include "platform/raster/OutlineStrips.h"
#include "platform/raster/SpanReuse.h"

namespace platform::raster {

// An outline holds at most this many points and contours (the rasteriser counts them in a
// short); a layer that needs more is rasterised in several outlines.
constexpr int kMaxOutlinePoints = 32000;
constexpr int kMaxOutlineContours = 32000;

// Where an outline is drawn: the part of the target its pixels are cut to, and where the origin
// of its coordinates lies on the target.
struct OutlineTarget {
  BitmapData& target;
  PixelBox box;
  int ox, oy;
};

// The rasteriser and everything it draws a layer with: the outline being built, its strips, the
// spans kept of outlines drawn again, and the colour table. Contours are added after makeRoom,
// which draws what was added first when they would not fit; flush draws the rest. Everything is
// kept from one render to the next.
struct OutlineSink {
  OutlineSink();
  ~OutlineSink();
  OutlineSink(const OutlineSink&) = delete;
  OutlineSink& operator=(const OutlineSink&) = delete;

  // The source pixel of the colour (0xRRGGBB) with alpha (0 to 1) at a coverage (0 to 255).
  static uint32_t source(uint32_t rgb, double alpha, int coverage) {
    return (uint32_t(alpha * coverage + 0.5) << 24) | rgb;
  }
  // Sets the colour table for the colour and alpha: kept while they stay the same.
  void useColour(uint32_t rgb, double alpha);
  // Sets only the table's colour at full coverage, for pixels wholly covered.
  void useFullColour(uint32_t rgb, double alpha);

  // Draws the outline first when it has no room for np points and nc contours more.
  void makeRoom(const OutlineTarget& to, bool fill, int np, int nc);
  // Adds count points of the list from first as a contour, in order.
  void addContour(const std::vector<Point>& list, uint32_t first, uint32_t count);
  // Adds the polygon as a contour, in its order or reversed.
  void addContour(const std::vector<Point>& poly, bool forward);
  // Rasterises the outline (fill: even-odd, else non-zero) into the target and empties it;
  // throws platform::Error when the rasteriser fails.
  void flush(const OutlineTarget& to, bool fill);

  FT_Library library = nullptr;
  OutlineBuffer outline;
  OutlineStrips strips;
  SpanReuse reuse;
  // The source pixel for each coverage, for the colour and alpha of the last layer drawn.
  uint32_t sources[256] = {};
  bool sourcesValid = false;
  double sourcesAlpha = 0;
  uint32_t sourcesRgb = 0;
};

}  // namespace platform::raster
