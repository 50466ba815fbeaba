#pragma once

// The outline the rasteriser and the stroker work on.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/raster/Arc.h"
#include "platform/raster/FixedPoint.h"

namespace platform::raster {

// The points and contours of one outline for the rasteriser, in 26.6 fixed point relative to a
// tile's origin. The arrays are kept from one render to the next.
class OutlineBuffer {
 public:
  int points() const { return n_; }
  int contours() const { return nc_; }
  bool empty() const { return n_ == 0; }
  void clear() {
    n_ = nc_ = 0;
    box_ = {kNoBox, kNoBox, -kNoBox, -kNoBox};
    boxKnown_ = true;
  }

  // The box of the points: kept as they are added, found again after adopt.
  FT_BBox box() const {
    if (boxKnown_ || n_ == 0) return box_;
    FT_BBox b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (int i = 1; i < n_; ++i) {
      const FT_Vector& p = points_[size_t(i)];
      b = {std::min(b.xMin, p.x), std::min(b.yMin, p.y), std::max(b.xMax, p.x),
           std::max(b.yMax, p.y)};
    }
    return b;
  }

  // Room for np more points and nc more contours.
  void reserve(int np, int nc) {
    if (size_t(n_ + np) > points_.size()) {
      points_.resize(size_t(n_ + np) * 2);
      tags_.resize(points_.size());
    }
    if (size_t(nc_ + nc) > contours_.size()) contours_.resize(size_t(nc_ + nc) * 2);
  }
  // Adds a point on the contour being built (call reserve first).
  void add(FT_Pos x, FT_Pos y) {
    put(x, y);
    grow(x, y, x, y);
  }
  // Ends the contour begun after the last one ended.
  void close() { contours_[size_t(nc_++)] = short(n_ - 1); }

  // The outline as the rasteriser and the stroker see it; adopt() takes back what they added.
  FT_Outline view(int flags) {
    FT_Outline o{};
    o.n_points = short(n_);
    o.n_contours = short(nc_);
    o.points = points_.data();
    o.tags = tags_.data();
    o.contours = contours_.data();
    o.flags = flags;
    return o;
  }
  void adopt(const FT_Outline& o) {
    n_ = o.n_points;
    nc_ = o.n_contours;
    boxKnown_ = false;
  }

  // A circle of radius r about (cx, cy) (pixels from the tile's origin) as chords within the
  // tolerance, its corners pushed out so that the chords cut as much off the circle as they
  // add: turning one way (positive) or the other.
  void addCircle(double cx, double cy, double r, bool positive);

 private:
  static constexpr FT_Pos kNoBox = std::numeric_limits<FT_Pos>::max();

  void put(FT_Pos x, FT_Pos y) {
    points_[size_t(n_)] = {x, y};
    tags_[size_t(n_)] = FT_CURVE_TAG_ON;
    ++n_;
  }
  void grow(FT_Pos x0, FT_Pos y0, FT_Pos x1, FT_Pos y1) {
    box_ = {std::min(box_.xMin, x0), std::min(box_.yMin, y0), std::max(box_.xMax, x1),
            std::max(box_.yMax, y1)};
  }

  // The corners of the last circle about its centre, for its radius and way, and their box.
  std::vector<FT_Vector> circleCorners_;
  FT_BBox circleBox_{};
  double circleRadius_ = std::numeric_limits<double>::quiet_NaN();
  bool circlePositive_ = true;

  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> contours_;
  int n_ = 0, nc_ = 0;
  FT_BBox box_{kNoBox, kNoBox, -kNoBox, -kNoBox};
  bool boxKnown_ = true;
};

}  // namespace platform::raster
