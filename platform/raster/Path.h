#pragma once

// A path on its way to the rasteriser: polylines and whole circles, in pixels.

#include <cstdint>
#include <vector>

#include "platform/Geom.h"

namespace platform::raster {

struct Circle {
  double cx, cy, r;
};

// A run of points in a point list: a polyline, or the corners of a polygon.
struct Run {
  uint32_t first, count;
};

// Polylines (each a run of points) and circles. Its vectors are kept from one use to the next.
struct Path {
  std::vector<Point> points;
  std::vector<Run> runs;
  std::vector<Circle> circles;

  void clear() {
    points.clear();
    runs.clear();
    circles.clear();
  }
  bool empty() const { return runs.empty() && circles.empty(); }
  // The points of a run.
  const Point* at(const Run& r) const { return &points[r.first]; }
  // Adds the n points from p, moved by (-ox, -oy), as a run.
  void addRun(const Point* p, uint32_t n, double ox = 0, double oy = 0) {
    runs.push_back({uint32_t(points.size()), n});
    for (uint32_t i = 0; i < n; ++i) points.push_back({p[i].x - ox, p[i].y - oy});
  }
};

}  // namespace platform::raster
