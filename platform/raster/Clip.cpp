#include "platform/raster/Clip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace platform::raster {

namespace {

// Geometry is clipped to the box it is drawn in before any of it is turned into integers, and
// it may come from anywhere: a line from a point 10^19 pixels away can cross the picture. Where
// an edge meets a side of the box is worked out from the edge's ends with sums that are exact
// (each term split into a rounded value and its rounding error, added without losing any), so
// that it is right to its last bits whatever the size of the coordinates.

// Coordinates below this are near enough to the picture for plain sums.
constexpr double kNearCoordinates = 0x1p26;

// a + b = s + e exactly.
inline void twoSum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// a b = p + e exactly (when the product does not overflow, nor its error underflow).
inline void twoProduct(double a, double b, double& p, double& e) {
  p = a * b;
  e = std::fma(a, b, -p);
}

// The sum of the terms (at most 16), rounded about once: they are added exactly into parts that
// do not overlap, smallest first, which are then added from the smallest.
double exactSum(const double* terms, int n) {
  double parts[16];
  int m = 0;
  for (int i = 0; i < n; ++i) {
    double q = terms[i];
    int k = 0;
    for (int j = 0; j < m; ++j) {
      double sum, error;
      twoSum(q, parts[j], sum, error);
      if (error != 0) parts[k++] = error;
      q = sum;
    }
    if (q != 0) parts[k++] = q;
    m = k;
  }
  double sum = 0;
  for (int j = 0; j < m; ++j) sum += parts[j];
  return sum;
}

// A power of two that brings values this large down to about 1, where products of two of them
// would overflow; 1 otherwise. (Values far smaller than the largest may lose bits scaled down,
// far below anything a pixel shows.)
double downScale(double largest) {
  return largest < 0x1p500 ? 1 : std::ldexp(1.0, -std::ilogb(largest));
}

// Whether the values are all near enough to the picture for plain sums, which are right there
// to within 1e-8 of a pixel.
inline bool near(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(),
                     [](double v) { return std::fabs(v) < kNearCoordinates; });
}

// Where the line through (u0, v0) and (u1, v1) meets u = U, U between u0 and u1 (not equal):
// its v, (v0 (u1 - U) + v1 (U - u0)) / (u1 - u0), with the top summed exactly, or near the
// picture with the plain sum.
double lineAt(double u0, double v0, double u1, double v1, double U) {
  if (near({u0, v0, u1, v1, U})) return v0 + (v1 - v0) * ((U - u0) / (u1 - u0));
  const double k = downScale(
      std::max({std::fabs(u0), std::fabs(v0), std::fabs(u1), std::fabs(v1), std::fabs(U)}));
  u0 *= k;
  v0 *= k;
  u1 *= k;
  v1 *= k;
  U *= k;
  double d1, e1, d2, e2;
  twoSum(u1, -U, d1, e1);
  twoSum(U, -u0, d2, e2);
  double t[8];
  twoProduct(v0, d1, t[0], t[1]);
  twoProduct(v0, e1, t[2], t[3]);
  twoProduct(v1, d2, t[4], t[5]);
  twoProduct(v1, e2, t[6], t[7]);
  return exactSum(t, 8) / (u1 - u0) / k;
}

// Where the segment from a to b crosses side (0: x = x0, 1: x = x1, 2: y = y0, 3: y = y1) of the
// box, one end inside it and the other not. Crossings of the top and bottom come after the
// geometry is cut to the left and right sides, and are kept between them.
Point crossing(const Point& a, const Point& b, int side, const Box& box) {
  switch (side) {
    case 0:
      return {box.x0, lineAt(a.x, a.y, b.x, b.y, box.x0)};
    case 1:
      return {box.x1, lineAt(a.x, a.y, b.x, b.y, box.x1)};
    case 2:
      return {std::clamp(lineAt(a.y, a.x, b.y, b.x, box.y0), box.x0, box.x1), box.y0};
    default:
      return {std::clamp(lineAt(a.y, a.x, b.y, b.x, box.y1), box.x0, box.x1), box.y1};
  }
}

// Whether p lies inside side (as for crossing) of the box.
inline bool insideOf(const Point& p, int side, const Box& box) {
  switch (side) {
    case 0:
      return p.x >= box.x0;
    case 1:
      return p.x <= box.x1;
    case 2:
      return p.y >= box.y0;
    default:
      return p.y <= box.y1;
  }
}

}  // namespace

// How far the point p lies outside the circle of radius r about c (negative inside):
// (|p - c|^2 - r^2) / (|p - c| + r), with the top summed exactly.
double beyondCircle(const Point& p, const Point& c, double r) {
  const double k = downScale(
      std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(c.x), std::fabs(c.y), std::fabs(r)}));
  double hx, lx, hy, ly;
  twoSum(p.x * k, -c.x * k, hx, lx);
  twoSum(p.y * k, -c.y * k, hy, ly);
  r *= k;
  double t[14];
  twoProduct(hx, hx, t[0], t[1]);
  twoProduct(2 * hx, lx, t[2], t[3]);
  twoProduct(lx, lx, t[4], t[5]);
  twoProduct(hy, hy, t[6], t[7]);
  twoProduct(2 * hy, ly, t[8], t[9]);
  twoProduct(ly, ly, t[10], t[11]);
  twoProduct(-r, r, t[12], t[13]);
  return exactSum(t, 14) / (std::hypot(hx, hy) + r) / k;
}

// Clips a closed polygon to the box (Sutherland-Hodgman), side by side. Edges that the cut adds
// run along the box.
void clipPolygon(const Point* in, uint32_t n, const Box& box, std::vector<Point>& out,
                 std::vector<Point>& tmp) {
  out.assign(in, in + n);
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    tmp.clear();
    for (size_t i = 0; i < out.size(); ++i) {
      const Point& a = out[(i + out.size() - 1) % out.size()];
      const Point& b = out[i];
      const bool ina = insideOf(a, side, box), inb = insideOf(b, side, box);
      if (inb) {
        if (!ina) tmp.push_back(crossing(a, b, side, box));
        tmp.push_back(b);
      } else if (ina) {
        tmp.push_back(crossing(a, b, side, box));
      }
    }
    out.swap(tmp);
  }
}

// Clips the segment to the box; false when nothing of it is inside. An end inside the box is left
// as it is. Near the picture by its parameters along the segment (Liang-Barsky), from anywhere
// side by side.
bool clipSegment(Point& a, Point& b, const Box& box) {
  if (near({a.x, a.y, b.x, b.y, box.x0, box.y0, box.x1, box.y1})) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
    }
    const Point start{a.x + t0 * dx, a.y + t0 * dy};
    const Point end{a.x + t1 * dx, a.y + t1 * dy};
    if (t0 > 0) a = start;
    if (t1 < 1) b = end;
    return true;
  }
  for (int side = 0; side < 4; ++side) {
    const bool ina = insideOf(a, side, box), inb = insideOf(b, side, box);
    if (!ina && !inb) return false;
    if (!ina) a = crossing(b, a, side, box);
    if (!inb) b = crossing(a, b, side, box);
  }
  return true;
}

}  // namespace platform::raster
