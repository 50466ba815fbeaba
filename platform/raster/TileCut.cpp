#include "platform/raster/TileCut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/raster/Arc.h"

namespace platform::raster {

namespace {

// Circles of this radius or more are drawn as their tangents where they cross a tile: across a
// tile and its margin (a diagonal of at most 7,241 pixels) such a circle lies within 0.007 of a
// pixel of its tangent.
constexpr double kFlatRadius = 0x1p30;

}  // namespace

void TileCut::cut(const Path& layer, bool fill, const Box& box, double ox, double oy) {
  path.clear();
  for (const Run& run : layer.runs) {
    const Point* p = layer.at(run);
    const uint32_t n = run.count;
    bool allInside = true;
    for (uint32_t i = 0; i < n && allInside; ++i) allInside = box.contains(p[i]);
    if (allInside) {
      path.addRun(p, n, ox, oy);
    } else if (fill) {
      addFill(p, n, box, ox, oy);
    } else {
      addStroke(p, n, box, ox, oy);
    }
  }
  for (const Circle& c : layer.circles) addCircle(c, fill, box, ox, oy);
}

// Adds a stroked polyline that leaves the box, cut to it; pieces inside stay joined.
void TileCut::addStroke(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
  bool open = false;  // the last run ends at the start of the next segment
  for (uint32_t i = 0; i + 1 < n; ++i) {
    Point a = p[i], b = p[i + 1];
    const Point origB = b;
    if (!clipSegment(a, b, cut)) {
      open = false;
      continue;
    }
    const bool startKept = a.x == p[i].x && a.y == p[i].y;
    if (!(open && startKept)) {
      path.runs.push_back({uint32_t(path.points.size()), 1});
      path.points.push_back({a.x - ox, a.y - oy});
    }
    path.points.push_back({b.x - ox, b.y - oy});
    ++path.runs.back().count;
    open = b.x == origB.x && b.y == origB.y;
  }
}

// Adds a filled polygon that leaves the box, cut to it. The box lies far outside the part of the
// target being drawn: the edges the cut adds along it cover nothing there.
void TileCut::addFill(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
  clipPolygon(p, n, cut, clipped_, clipTmp_);
  if (clipped_.size() >= 3) path.addRun(clipped_.data(), uint32_t(clipped_.size()), ox, oy);
}

// Adds a circle of radius kFlatRadius or more: where it crosses the box, it lies within a tiny
// part of a pixel of its tangent at the point nearest the box's middle. Its fill is the part
// of the box on the centre's side of that tangent, its outline the tangent.
void TileCut::addFlatCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy) {
  const Point middle{(cut.x0 + cut.x1) * 0.5, (cut.y0 + cut.y1) * 0.5};
  const double rho = std::hypot(cut.x1 - cut.x0, cut.y1 - cut.y0) * 0.5;
  const double beyond = beyondCircle(middle, {c.cx, c.cy}, c.r);
  const Point box[4] = {{cut.x0, cut.y0}, {cut.x1, cut.y0}, {cut.x1, cut.y1}, {cut.x0, cut.y1}};
  if (!(std::fabs(beyond) < rho)) {
    if (fill && beyond < 0) path.addRun(box, 4, ox, oy);  // the box lies inside the circle
    return;
  }
  // The way from the centre to the middle, and the point of the circle nearest the middle.
  double ux = middle.x - c.cx, uy = middle.y - c.cy;
  const double larger = std::max(std::fabs(ux), std::fabs(uy));
  ux /= larger;
  uy /= larger;
  const double length = std::hypot(ux, uy);
  ux /= length;
  uy /= length;
  const Point q{middle.x - beyond * ux, middle.y - beyond * uy};
  if (!fill) {
    const Point ends[2] = {{q.x - uy * 2 * rho, q.y + ux * 2 * rho},
                           {q.x + uy * 2 * rho, q.y - ux * 2 * rho}};
    addStroke(ends, 2, cut, ox, oy);
    return;
  }
  // The box cut by the tangent, on the centre's side.
  arc_.clear();
  auto past = [&](const Point& p) { return (p.x - q.x) * ux + (p.y - q.y) * uy; };
  for (int i = 0; i < 4; ++i) {
    const Point& a = box[(i + 3) % 4];
    const Point& b = box[i];
    const double pa = past(a), pb = past(b);
    if ((pa <= 0) != (pb <= 0)) {
      const double t = pa / (pa - pb);
      arc_.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    if (pb <= 0) arc_.push_back(b);
  }
  if (arc_.size() >= 3) path.addRun(arc_.data(), uint32_t(arc_.size()), ox, oy);
}

// Adds a circle. One that reaches beyond the cut box is replaced near the box by chords of
// the arc that matters there, so that no far coordinate reaches the rasteriser.
void TileCut::addCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy) {
  const double r = c.r;
  if (c.cx - r >= cut.x0 && c.cx + r <= cut.x1 && c.cy - r >= cut.y0 && c.cy + r <= cut.y1) {
    path.circles.push_back({c.cx - ox, c.cy - oy, r});
    return;
  }
  if (r >= kFlatRadius) {
    addFlatCircle(c, fill, cut, ox, oy);
    return;
  }
  const double mx = (cut.x0 + cut.x1) * 0.5, my = (cut.y0 + cut.y1) * 0.5;
  const double rho = std::hypot(cut.x1 - cut.x0, cut.y1 - cut.y0) * 0.5;
  const double d = std::hypot(mx - c.cx, my - c.cy);
  if (!std::isfinite(d) || d > r + rho) return;  // the circle misses the box
  if (d + rho < r) {                             // the box lies inside the circle
    if (fill) {
      const Point box[4] = {{cut.x0, cut.y0}, {cut.x1, cut.y0}, {cut.x1, cut.y1}, {cut.x0, cut.y1}};
      path.addRun(box, 4, ox, oy);
    }
    return;
  }
  // Every point of the box is seen from the centre within asin(rho / d) of the direction to
  // the box's middle; half as much again keeps the cut ends of the arc well away from it.
  const double pi = std::numbers::pi;
  const double half = d > rho ? std::min(pi, 1.5 * std::asin(rho / d)) : pi;
  const bool whole = half >= pi;
  const double theta0 = std::atan2(my - c.cy, mx - c.cx);
  const int n = arcSegments(r, 2 * half);
  arc_.clear();
  for (int i = 0; i <= n; ++i) {
    const double t = whole ? 2 * pi * i / n : theta0 - half + 2 * half * i / n;
    arc_.push_back({c.cx + r * std::cos(t), c.cy + r * std::sin(t)});
  }
  if (fill) {
    if (!whole) arc_.push_back({c.cx, c.cy});  // a sector: its straight sides miss the box
    addFill(arc_.data(), uint32_t(arc_.size()), cut, ox, oy);
  } else {
    addStroke(arc_.data(), uint32_t(arc_.size()), cut, ox, oy);
  }
}

}  // namespace platform::raster
