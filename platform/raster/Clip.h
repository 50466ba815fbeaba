#pragma once

// Geometry in target pixels on its way to the rasteriser: the box it is cut to and the cutting
// of polygons and segments to it, how finely circles are cut into chords, and the conversion to
// the rasteriser's 26.6 fixed point.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/Geom.h"

namespace platform::raster {

// The largest distance between a circle and the chords that stand for it, in pixels.
constexpr double kArcTolerance = 0.025;
constexpr int kMaxArcSegments = 8192;

struct Box {
  double x0, y0, x1, y1;
  bool contains(const Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Chords for an arc of the circle of radius r: how many for the angle (at least one), within
// the tolerance.
inline int arcChords(double r, double angle) {
  const double step =
      r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : std::numbers::pi / 4;
  return int(std::clamp(std::ceil(angle / step), 1.0, double(kMaxArcSegments)));
}

// Chords for a whole circle or a part of one that stands for a circle: at least eight.
inline int arcSegments(double r, double angle) {
  return std::max(8, arcChords(r, angle));
}

// std::lround without the library call, for |v| < 2^62: v less its whole part is exact. Without
// branches: the fractions of a circle's corners go either way at random.
inline FT_Pos roundHalfAway(double v) {
  const auto i = FT_Pos(v);
  const double f = v - double(i);
  return i + FT_Pos(f >= 0.5) - FT_Pos(f <= -0.5);
}

// Pixels to the rasteriser's 26.6 fixed point, rounded to the nearest 64th.
inline FT_Pos fixed(double v) {
  const double s = v * 64;
  return FT_Pos(s >= 0 ? s + 0.5 : s - 0.5);
}

// How far the point p lies outside the circle of radius r about c (negative inside):
// (|p - c|^2 - r^2) / (|p - c| + r), with the top summed exactly.
double beyondCircle(const Point& p, const Point& c, double r);

// Clips a closed polygon to the box (Sutherland-Hodgman), side by side. Edges that the cut adds
// run along the box.
void clipPolygon(const Point* in, uint32_t n, const Box& box, std::vector<Point>& out,
                 std::vector<Point>& tmp);

// Clips the segment to the box; false when nothing of it is inside. An end inside the box is left
// as it is. Near the picture by its parameters along the segment (Liang-Barsky), from anywhere
// side by side.
bool clipSegment(Point& a, Point& b, const Box& box);

}  // namespace platform::raster
