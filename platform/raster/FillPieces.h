#pragma once

// Fills too large for one outline, or too costly for the rasteriser whole, drawn in pieces.

#include <deque>
#include <vector>

#include "platform/Geom.h"
#include "platform/raster/OutlineSink.h"
#include "platform/raster/Path.h"

namespace platform::raster {

// Fills that would cost the rasteriser more cells than this (as estimated by rasterWork) are
// filled in pieces that cost less each.
constexpr double kPieceWork = 1 << 21;

// The cells the rasteriser walks to fill the path's polygons (its circles not counted),
// estimated. It walks each edge cell by cell, from one end to the other, for every band of rows
// the edge reaches: a band holds its full rows (kRasterBandRows), or fewer where the rows hold
// more cells than its buffer (kRasterBandCells; the estimate spreads the cells evenly over the
// rows), down to a single row. Many long edges crossing one another cost most.
double rasterWork(const Path& path);

// Fills a path in pieces of the tile it is drawn in.
//
// In: a path (pixels from the origin the target names, filled even-odd), where it is drawn (the
// part of the tile whose pixels are drawn), and the tile. Out: its pixels in that part blended
// into the target through the sink, in pieces of the tile, each with every polygon cut to its
// rows, or for a single row to its columns, halved until they fit one outline and cost the
// rasteriser little; a single pixel that still holds too many points takes the coverage the
// rasteriser would give it, worked out from the area. The cut leaves the coverage of a piece's
// pixels nearly as it is (the edges it adds lie along the piece's sides, and what lies beyond
// its left side still counts for the pixels right of it), but the points it adds are rounded to
// the rasteriser's grid, which can move a pixel's coverage by a level: so the pieces are halved
// from the whole tile whatever part of it is drawn, and only those that reach the part are
// drawn, each cut to it, so that a pixel comes out the same whichever part of the tile holds it
// (a shape's clip draws a part). Circles go as the polygons of their chords. The buffers are
// kept from one fill to the next.
class FillPieces {
 public:
  // Whether the path is better filled in pieces: one of its polygons holds more points than one
  // outline can, or they would cost the rasteriser too much whole.
  static bool needed(const Path& path);

  // Fills the path in pieces of tile, drawing the pixels of to.box (a part of tile).
  void fill(const Path& path, OutlineSink& sink, const OutlineTarget& to, const PixelBox& tile);

 private:
  // Fills the path in the piece (of the tile) where it meets to.box: whole when it fits, else
  // in two halves of the piece, each with the path cut to it. depth counts the halvings.
  void fillOrHalve(const Path& path, OutlineSink& sink, const OutlineTarget& to,
                   const PixelBox& piece, size_t depth);
  // Blends the coverage of the path in the single pixel to.box.
  void fillPixel(const Path& path, OutlineSink& sink, const OutlineTarget& to);

  Path whole_;               // the path with its circles as polygons
  std::deque<Path> halves_;  // the path cut to the half being filled, at each depth
  std::vector<Point> clipped_, clipTmp_;
};

}  // namespace platform::raster
