#include "platform/raster/Stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Error.h"
#include "platform/raster/Arc.h"
#include "platform/raster/FixedPoint.h"

namespace platform::raster {

namespace {

// A stroked polyline goes to the stroker in pieces of at most this many points (the stroker's
// outline of a piece stays within the limits of one outline).
constexpr uint32_t kMaxStrokePiece = 2048;
// A stroked polyline's corners that hardly turn are left out in runs of at most this many.
constexpr size_t kMaxLeftOut = 64;

}  // namespace

Stroke::Stroke(FT_Library library) {
  if (FT_Stroker_New(library, &stroker_) != 0) throw Error("Cannot start the shape rasteriser");
  // Which way the stroker turns: the sign of the area of a stroked segment.
  FT_Stroker_Set(stroker_, 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  FT_Vector a{0, 0}, b{640, 0};
  FT_Stroker_BeginSubPath(stroker_, &a, true);
  FT_Stroker_LineTo(stroker_, &b);
  FT_Stroker_EndSubPath(stroker_);
  OutlineBuffer outline;
  exportTo(outline);
  double area = 0;
  FT_Outline o = outline.view(0);
  for (int i = 0; i < o.n_points; ++i) {
    const FT_Vector& p = o.points[i];
    const FT_Vector& q = o.points[(i + 1) % o.n_points];
    area += double(p.x) * double(q.y) - double(q.x) * double(p.y);
  }
  strokesPositive_ = area > 0;
}

Stroke::~Stroke() {
  FT_Stroker_Done(stroker_);
}

void Stroke::setWidth(double halfWidth) {
  halfWidth_ = halfWidth;
  FT_Stroker_Set(stroker_, fixed(halfWidth), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                 0);
}

void Stroke::exportTo(OutlineBuffer& outline) {
  FT_UInt np = 0, nc = 0;
  FT_Stroker_GetCounts(stroker_, &np, &nc);
  outline.reserve(int(np), int(nc));
  FT_Outline o = outline.view(0);
  FT_Stroker_Export(stroker_, &o);
  outline.adopt(o);
  FT_Stroker_Rewind(stroker_);
}

void Stroke::add(const Point* p, uint32_t n, OutlineSink& sink, FillPieces& pieces,
                 const OutlineTarget& to, const PixelBox& tile) {
  // The corners on the rasteriser's grid, without repeats.
  grid_.clear();
  for (uint32_t i = 0; i < n; ++i) {
    const FT_Vector v{fixed(p[i].x), fixed(p[i].y)};
    if (grid_.empty() || grid_.back().x != v.x || grid_.back().y != v.y) grid_.push_back(v);
  }
  if (grid_.size() == 1) {  // a dot
    sink.makeRoom(to, false, kMaxArcSegments, 1);
    sink.outline.addCircle(grid_[0].x / 64.0, grid_[0].y / 64.0, halfWidth_, strokesPositive_);
    return;
  }
  // The stroker's outline of parts that lie over each other counts their coverage twice where
  // they cover pixels in part (as on a line drawn there and back again, or along steps much
  // shorter than the line is thick). Corners along one line stroke as the segment between the
  // two farthest apart; corners that hardly turn are left out.
  if (grid_.size() > 2 && alongOneLine()) keepEnds();
  if (addConvex(sink, pieces, to, tile)) return;
  if (dropTinySteps()) {
    if (grid_.size() > 2 && alongOneLine()) keepEnds();
    if (addConvex(sink, pieces, to, tile)) return;
  }
  const bool closed =
      grid_.size() >= 4 && grid_[0].x == grid_.back().x && grid_[0].y == grid_.back().y;
  // Anything else goes to the stroker, in pieces that keep its outline within the limits.
  for (size_t first = 0; first + 1 < grid_.size(); first += kMaxStrokePiece - 1) {
    const size_t count = std::min<size_t>(kMaxStrokePiece, grid_.size() - first);
    const bool whole = first == 0 && count == grid_.size();
    FT_Stroker_BeginSubPath(stroker_, &grid_[first], !(whole && closed));
    for (size_t i = 1; i < count; ++i) FT_Stroker_LineTo(stroker_, &grid_[first + i]);
    FT_Stroker_EndSubPath(stroker_);
    FT_UInt np = 0, nc = 0;
    FT_Stroker_GetCounts(stroker_, &np, &nc);
    sink.makeRoom(to, false, int(np), int(nc));
    exportTo(sink.outline);
  }
}

// The stroke of the polyline in grid_ when it is a segment or a closed convex polygon: the
// polygon grown by the half width, less the polygon shrunk by it. False (nothing drawn) when
// it is neither.
bool Stroke::addConvex(OutlineSink& sink, FillPieces& pieces, const OutlineTarget& to,
                       const PixelBox& tile) {
  const bool closed =
      grid_.size() >= 4 && grid_[0].x == grid_.back().x && grid_[0].y == grid_.back().y;
  if (grid_.size() != 2 && !closed) return false;
  corners_.clear();
  for (size_t i = 0; i + (closed ? 1 : 0) < grid_.size(); ++i) {
    corners_.push_back({grid_[i].x / 64.0, grid_[i].y / 64.0});
  }
  if (!convexOutline(corners_)) return false;
  convexRingAndHole();
  if (ring_.size() + hole_.size() > size_t(kMaxOutlinePoints)) {
    // Too many corners for one outline: the ring less the hole, filled in pieces.
    sink.flush(to, false);
    ringLessHole_.clear();
    ringLessHole_.addRun(ring_.data(), uint32_t(ring_.size()));
    if (hole_.size() >= 3) ringLessHole_.addRun(hole_.data(), uint32_t(hole_.size()));
    pieces.fill(ringLessHole_, sink, to, tile);
    return true;
  }
  sink.makeRoom(to, false, int(ring_.size() + hole_.size()), 2);
  sink.addContour(ring_, strokesPositive_);
  if (hole_.size() >= 3) sink.addContour(hole_, !strokesPositive_);
  return true;
}

bool Stroke::alongOneLine() const {
  const FT_Vector& a = grid_[0];
  const FT_Pos dx = grid_[1].x - a.x, dy = grid_[1].y - a.y;
  return std::all_of(grid_.begin() + 2, grid_.end(),
                     [&](const FT_Vector& p) { return (p.x - a.x) * dy == (p.y - a.y) * dx; });
}

void Stroke::keepEnds() {
  const FT_Vector a = grid_[0];
  const FT_Pos dx = grid_[1].x - a.x, dy = grid_[1].y - a.y;
  size_t lo = 0, hi = 0;
  FT_Pos tLo = 0, tHi = 0;
  for (size_t i = 1; i < grid_.size(); ++i) {
    const FT_Pos t = (grid_[i].x - a.x) * dx + (grid_[i].y - a.y) * dy;
    if (t < tLo) tLo = t, lo = i;
    if (t > tHi) tHi = t, hi = i;
  }
  const FT_Vector first = grid_[std::min(lo, hi)], last = grid_[std::max(lo, hi)];
  grid_.assign({first, last});
}

// Leaves out of grid_ the corners that lie within a 64th of a pixel of the segment between
// the corners kept either side of them (and between its ends), looking at most kMaxLeftOut
// corners on; true when it left any out.
bool Stroke::dropTinySteps() {
  const size_t n = grid_.size();
  if (n < 3) return false;
  keptCorners_.clear();
  keptCorners_.push_back(grid_[0]);
  for (size_t anchor = 0; anchor + 1 < n;) {
    size_t end = anchor + 1;
    for (size_t j = anchor + 2; j < n && j - anchor <= kMaxLeftOut && nearChord(anchor, j); ++j) {
      end = j;
    }
    keptCorners_.push_back(grid_[end]);
    anchor = end;
  }
  if (keptCorners_.size() == n) return false;
  grid_.swap(keptCorners_);
  return true;
}

// Whether the corners of grid_ between a and b lie within a 64th of a pixel of the segment
// from a to b, and between its ends.
bool Stroke::nearChord(size_t a, size_t b) const {
  const double dx = double(grid_[b].x - grid_[a].x), dy = double(grid_[b].y - grid_[a].y);
  const double length2 = dx * dx + dy * dy;
  for (size_t m = a + 1; m < b; ++m) {
    const double qx = double(grid_[m].x - grid_[a].x), qy = double(grid_[m].y - grid_[a].y);
    const double along = qx * dx + qy * dy, across = qx * dy - qy * dx;
    if (along < 0 || along > length2 || across * across > length2) return false;
  }
  return true;
}

bool convexOutline(std::vector<Point>& c) {
  if (c.size() == 2) return true;
  size_t kept = 0;
  double turn = 0;
  int sign = 0;
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = c[(i + n - 1) % n];
    const Point& b = c[i];
    const Point& d = c[(i + 1) % n];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = d.x - b.x, vy = d.y - b.y;
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    if (cross == 0) {
      if (dot > 0) continue;  // on a straight side
      return false;           // turning back
    }
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
    turn += std::atan2(cross, dot);
    c[kept++] = b;  // b is kept; the next test still reads the original of c[i + 1]
  }
  // A convex polygon turns once round; a star turns more.
  if (kept < 3 || std::fabs(std::fabs(turn) - 2 * std::numbers::pi) > 1e-6) return false;
  c.resize(kept);
  if (sign < 0) std::reverse(c.begin(), c.end());
  return true;
}

// The stroke of the convex polygon or segment in corners_ (turning the positive way): ring_,
// the polygon grown by the half width with round corners, less hole_, the polygon shrunk by it
// (fewer than three corners when nothing is left).
void Stroke::convexRingAndHole() {
  const double halfWidth = halfWidth_;
  const size_t n = corners_.size();
  ring_.clear();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = corners_[(i + n - 1) % n];
    const Point& b = corners_[i];
    const Point& d = corners_[(i + 1) % n];
    // Outward normals of the sides into and out of b, as angles; the arc turns from one to
    // the other the positive way.
    const double in = std::atan2(-(b.x - a.x), b.y - a.y);
    double out = std::atan2(-(d.x - b.x), d.y - b.y);
    while (out < in) out += 2 * std::numbers::pi;
    arcPoints(b, halfWidth, in, out - in);
  }
  // The inside: each side moved in by the half width, as half-planes cutting the polygon.
  hole_.clear();
  if (n < 3) return;
  hole_.assign(corners_.begin(), corners_.end());
  for (size_t i = 0; i < n && hole_.size() >= 3; ++i) {
    const Point& a = corners_[i];
    const Point& b = corners_[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // The inward normal (to the left of the side).
    const double mx = -(b.y - a.y) / len, my = (b.x - a.x) / len;
    auto depth = [&](const Point& p) { return (p.x - a.x) * mx + (p.y - a.y) * my - halfWidth; };
    clipTmp_.clear();
    for (size_t k = 0; k < hole_.size(); ++k) {
      const Point& p = hole_[(k + hole_.size() - 1) % hole_.size()];
      const Point& q = hole_[k];
      const double dp = depth(p), dq = depth(q);
      if ((dp >= 0) != (dq >= 0)) {
        const double t = dp / (dp - dq);
        clipTmp_.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
      }
      if (dq >= 0) clipTmp_.push_back(q);
    }
    hole_.swap(clipTmp_);
  }
}

// Chords along the arc of radius r about c from angle a0 through the angle sweep, within the
// tolerance, onto ring_; their inner corners pushed out so they cut as much as they add.
void Stroke::arcPoints(const Point& c, double r, double a0, double sweep) {
  const int k = sweep <= 0 ? 0 : arcChords(r, sweep);
  const double step = k > 0 ? sweep / k : 0;
  const double R = r / (1 - step * step / 12);
  for (int j = 0; j <= k; ++j) {
    const double a = a0 + step * j;
    const double rr = j == 0 || j == k ? r : R;
    ring_.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
}

}  // namespace platform::raster
