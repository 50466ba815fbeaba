/*
 * Contours are added here in 26.6 fixed point, and this code rasterises them through FreeType into
 * a target. Callers call makeRoom before adding contours, and flush draws and empties the outline.
 * The sources table maps each coverage to a source pixel of the layer's colour.
 */
#include "platform/raster/OutlineSink.h"

#include "platform/Error.h"
#include "platform/raster/BlendShape.h"
#include "platform/raster/Coverage.h"
#include "platform/raster/FixedPoint.h"

namespace platform::raster {

OutlineSink::OutlineSink() {
  if (FT_Init_FreeType(&library) != 0) throw Error("Cannot start the shape rasteriser");
}

OutlineSink::~OutlineSink() {
  FT_Done_FreeType(library);
}

void OutlineSink::useColour(uint32_t rgb, double alpha) {
  if (!sourcesValid || sourcesAlpha != alpha || sourcesRgb != rgb) {
    // All 256 entries are rebuilt only when the colour or alpha changes, or after useFullColour
    // left the table invalid.
    for (int c = 0; c < 256; ++c) sources[c] = source(rgb, alpha, c);
    sourcesValid = true;
    sourcesAlpha = alpha;
    sourcesRgb = rgb;
  }
}

void OutlineSink::useFullColour(uint32_t rgb, double alpha) {
  if (!(sourcesValid && sourcesAlpha == alpha && sourcesRgb == rgb)) {
    sources[255] = source(rgb, alpha, 255);
    // Only entry 255 matches the new colour, so the next useColour must rebuild all the others.
    sourcesValid = false;
  }
}

void OutlineSink::makeRoom(const OutlineTarget& to, bool fill, int np, int nc) {
  if (outline.points() + np > kMaxOutlinePoints || outline.contours() + nc > kMaxOutlineContours) {
    flush(to, fill);
  }
}

void OutlineSink::addContour(const std::vector<Point>& list, uint32_t first, uint32_t count) {
  outline.reserve(int(count), 1);
  for (uint32_t i = 0; i < count; ++i) {
    outline.add(fixed(list[first + i].x), fixed(list[first + i].y));
  }
  outline.close();
}

void OutlineSink::addContour(const std::vector<Point>& poly, bool forward) {
  const int n = int(poly.size());
  outline.reserve(n, 1);
  for (int i = 0; i < n; ++i) {
    const Point& p = poly[size_t(forward ? i : n - 1 - i)];
    outline.add(fixed(p.x), fixed(p.y));
  }
  outline.close();
}

void OutlineSink::flush(const OutlineTarget& to, bool fill) {
  if (outline.empty()) return;
  FT_Outline o = outline.view(fill ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE);
  Coverage coverage{library, &o, to.ox, to.oy};
  reuse.prepare(o, outline.box(), to.box, coverage);
  // Strips are used only when kept spans are not being replayed. Rows are passed relative to the
  // outline's origin, and a result of 0 means it is drawn whole.
  if (!coverage.replay && strips.split(o, to.box.y0 - to.oy, to.box.y1 - to.oy) > 0) {
    coverage.strips = &strips;
  }
  const bool drawn = blendShape(to.target, to.box, coverage, sources);
  // The outline is emptied even on failure, so a failed shape is not drawn again by the next
  // flush.
  outline.clear();
  if (!drawn) {
    reuse.abandon();
    throw Error("Cannot draw a shape: the rasteriser failed on it");
  }
  reuse.finish();
}

}  // namespace platform::raster
