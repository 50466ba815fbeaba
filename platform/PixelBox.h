#pragma once

#include <algorithm>
#include <cmath>

#include "platform/Geom.h"

namespace platform {

// A rectangle of whole pixels, [x0, x1) x [y0, y1); empty when it holds no pixel.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return empty() ? 0 : x1 - x0; }
  int height() const { return empty() ? 0 : y1 - y0; }
  // The smallest box that holds both.
  PixelBox united(const PixelBox& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  PixelBox intersected(const PixelBox& o) const {
    const PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1),
                     std::min(y1, o.y1)};
    return r.empty() ? PixelBox{} : r;
  }
  bool contains(const PixelBox& o) const {
    return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1);
  }
  bool operator==(const PixelBox& o) const {
    return (empty() && o.empty()) || (x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1);
  }
};

// The pixels of a width x height target that the real box [x0, x1] x [y0, y1] touches: the low
// edges rounded down, the high edges up, kept to the target while they are still reals (so that
// a box far off the target never reaches the conversion to int). Empty when nothing is left or
// an edge is NaN.
inline PixelBox pixelsTouched(double x0, double y0, double x1, double y1, int width, int height) {
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return {};
  const double fx0 = std::max(0.0, std::floor(x0)), fy0 = std::max(0.0, std::floor(y0));
  const double fx1 = std::min(double(width), std::ceil(x1));
  const double fy1 = std::min(double(height), std::ceil(y1));
  if (!(fx0 < fx1 && fy0 < fy1)) return {};
  return {int(fx0), int(fy0), int(fx1), int(fy1)};
}

// The pixels of a width x height target that rectangle r carried through m can touch: the box
// of its four transformed corners, by pixelsTouched. A corner that lands on NaN (a sum of
// opposite infinities) is passed over, unless it is the first: then the box is empty.
inline PixelBox pixelsTouched(const Matrix& m, const Rectangle& r, int width, int height) {
  const Point corners[4] = {m.transformPoint({r.x, r.y}), m.transformPoint({r.right(), r.y}),
                            m.transformPoint({r.x, r.bottom()}),
                            m.transformPoint({r.right(), r.bottom()})};
  double minx = corners[0].x, maxx = minx, miny = corners[0].y, maxy = miny;
  for (const Point& p : corners) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  return pixelsTouched(minx, miny, maxx, maxy, width, height);
}

}  // namespace platform
