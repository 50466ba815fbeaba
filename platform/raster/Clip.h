#pragma once

// Geometry in target pixels on its way to the rasteriser: the box it is cut to, the cutting of
// polygons and segments to it, and how far a point lies outside a circle.

#include <cstdint>
#include <vector>

#include "platform/Geom.h"

namespace platform::raster {

struct Box {
  double x0, y0, x1, y1;
  bool contains(const Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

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
