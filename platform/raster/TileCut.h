#pragma once

// A layer cut to one tile of the target.

#include <cstdint>
#include <vector>

#include "platform/Geom.h"
#include "platform/raster/Clip.h"
#include "platform/raster/Path.h"

namespace platform::raster {

// Shapes are rasterised in tiles of at most this many pixels on a side, each with its own
// origin, so that every coordinate the rasteriser sees stays small.
constexpr int kTile = 4096;
// Geometry is cut this far outside a tile before it is rasterised: farther than any stroke
// reaches (half of 255 pixels), so the cut never shows, and near enough to keep every coordinate
// small.
constexpr double kCutMargin = 512;

// What of a layer's path can reach one tile: plain geometry, with no rasteriser.
//
// In: the layer's path in target pixels, whether it is filled (else stroked), the box it is cut
// to (the tile grown by kCutMargin) and the tile's origin. Out: path, in pixels from the tile's
// origin: polygons cut to the box (the edges the cut adds run along the box, far from the tile,
// and cover nothing there); polylines cut to the box, the parts inside still joined; circles
// that lie in the box as they are, and others as the chords of the arc that matters near it (a
// sector, when filled), as the box itself where it lies wholly inside, or, for a radius of
// 2^30 pixels or more, as their tangent (when filled, the part of the box on the centre's side
// of it). Its vectors are kept from one cut to the next.
class TileCut {
 public:
  void cut(const Path& layer, bool fill, const Box& box, double ox, double oy);

  Path path;

 private:
  // Adds a stroked polyline that leaves the box, cut to it.
  void addStroke(const Point* p, uint32_t n, const Box& cut, double ox, double oy);
  // Adds a filled polygon that leaves the box, cut to it.
  void addFill(const Point* p, uint32_t n, const Box& cut, double ox, double oy);
  // Adds a circle.
  void addCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy);
  // Adds a circle of a radius so large that it lies along its tangent near the box.
  void addFlatCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy);

  std::vector<Point> clipped_, clipTmp_, arc_;
};

}  // namespace platform::raster
