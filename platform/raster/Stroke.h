#pragma once

// The stroke of a polyline: the outline of the pixels within half the line's width of it, with
// round caps and joins.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <vector>

#include "platform/Geom.h"
#include "platform/raster/FillPieces.h"
#include "platform/raster/OutlineSink.h"
#include "platform/raster/Path.h"

namespace platform::raster {

// Strokes polylines into the outline of an OutlineSink.
//
// In: a polyline in pixels from the tile's origin (add), and the half width it is stroked with
// (setWidth). Out: contours added to the sink's outline (drawn by the sink whenever it fills
// up), filled non-zero; those it makes itself turn the way the stroker's own do
// (strokesPositive), so that all of them add up. A convex polygon of more corners than one
// outline holds is drawn at once instead, filled in pieces of the tile (FillPieces). Its
// buffers are kept from one stroke to the next.
class Stroke {
 public:
  explicit Stroke(FT_Library library);
  ~Stroke();
  Stroke(const Stroke&) = delete;
  Stroke& operator=(const Stroke&) = delete;

  // Whether the stroker's outlines turn the positive way (as a circle drawn with a growing
  // angle does); circles of strokes turn the same way, so that they add up with the rest.
  bool strokesPositive() const { return strokesPositive_; }

  // Lines stroked from now on are halfWidth either side of their path.
  void setWidth(double halfWidth);
  // The stroke of the polyline of n points from p into the sink's outline, drawn in the part
  // to.box of the tile.
  void add(const Point* p, uint32_t n, OutlineSink& sink, FillPieces& pieces,
           const OutlineTarget& to, const PixelBox& tile);

 private:
  // Moves what the stroker made into the outline, and empties the stroker.
  void exportTo(OutlineBuffer& outline);
  // The stroke of the polyline in grid_ when it is a segment or a closed convex polygon.
  bool addConvex(OutlineSink& sink, FillPieces& pieces, const OutlineTarget& to,
                 const PixelBox& tile);
  // Whether every corner of grid_ lies on the line through its first two.
  bool alongOneLine() const;
  // Keeps of grid_ (along one line) the two corners farthest apart, in the order they come.
  void keepEnds();
  // Leaves out the corners of grid_ that hardly turn; true when it left any out.
  bool dropTinySteps();
  // Whether the corners of grid_ between a and b lie near the segment from a to b.
  bool nearChord(size_t a, size_t b) const;
  // The ring and the hole of the convex polygon or segment in corners_.
  void convexRingAndHole();
  // Chords along an arc onto ring_.
  void arcPoints(const Point& c, double r, double a0, double sweep);

  FT_Stroker stroker_ = nullptr;
  bool strokesPositive_ = true;
  double halfWidth_ = 0;
  // The polyline's corners on the rasteriser's grid, without repeats, and those kept of them.
  std::vector<FT_Vector> grid_, keptCorners_;
  // A convex polygon's corners, its stroke's outer ring and its hole, and a work buffer.
  std::vector<Point> corners_, ring_, hole_, clipTmp_;
  Path ringLessHole_;  // a ring and hole of too many corners, to be filled in pieces
};

// Whether the closed polygon (or, of two corners, the segment) is convex; when it is, its
// corners are left turning the positive way, with corners on straight sides dropped.
bool convexOutline(std::vector<Point>& c);

}  // namespace platform::raster
