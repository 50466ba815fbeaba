#include "platform/Shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/OutlineStrips.h"
#include "platform/PixelBlend.h"

namespace platform {

namespace {

// Shapes are rasterised in tiles of at most this many pixels on a side, each with its own
// origin, so that every coordinate the rasteriser sees stays small.
constexpr int kTile = 4096;
// Geometry is cut this far outside a tile before it is rasterised: farther than any stroke
// reaches (half of 255 pixels), so the cut never shows, and near enough to keep every coordinate
// small.
constexpr double kCutMargin = 512;
// Circles of this radius or more are drawn as their tangents where they cross a tile: across a
// tile and its margin (a diagonal of at most 7,241 pixels) such a circle lies within 0.007 of a
// pixel of its tangent.
constexpr double kFlatRadius = 0x1p30;
// The largest distance between a circle and the chords that stand for it, in pixels.
constexpr double kArcTolerance = 0.025;
constexpr int kMaxArcSegments = 8192;
// An outline holds at most this many points and contours (the rasteriser counts them in a
// short); a layer that needs more is rasterised in several outlines.
constexpr int kMaxOutlinePoints = 32000;
constexpr int kMaxOutlineContours = 32000;
// A stroked polyline goes to the stroker in pieces of at most this many points (the stroker's
// outline of a piece stays within the limits above).
constexpr uint32_t kMaxStrokePiece = 2048;
// Fills that would cost the rasteriser more cells than this (as estimated: see rasterWork) are
// filled in pieces that cost less each.
constexpr double kPieceWork = 1 << 21;
// A stroked polyline's corners that hardly turn are left out in runs of at most this many.
constexpr size_t kMaxLeftOut = 64;

struct Box {
  double x0, y0, x1, y1;
  bool contains(const Point& p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

struct Circle {
  double cx, cy, r;
};

// A run of points in a point list.
struct Run {
  uint32_t first, count;
};

// Chords for an arc of the circle of radius r: how many for the angle (at least one), within
// the tolerance.
int arcChords(double r, double angle) {
  const double step =
      r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : std::numbers::pi / 4;
  return int(std::clamp(std::ceil(angle / step), 1.0, double(kMaxArcSegments)));
}

// Chords for a whole circle or a part of one that stands for a circle: at least eight.
int arcSegments(double r, double angle) {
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

// Clips a closed polygon to the box (Sutherland-Hodgman), side by side. Edges that the cut adds
// run along the box, which lies far outside the part of the target being drawn.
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
  void addCircle(double cx, double cy, double r, bool positive) {
    // The corners about the centre depend on the radius and the way alone: those of the last
    // circle serve again for the same (the backgrounds draw rows of equal circles).
    if (!(r == circleRadius_ && positive == circlePositive_)) {
      // Chords in fours, the first centred on angle 0: the points farthest left, right, up and
      // down lie on chords, inside the circle.
      const int n = (arcSegments(r, 2 * std::numbers::pi) + 3) / 4 * 4;
      const double half = std::numbers::pi / n;
      const double R = r / (1 - half * half / 3) * 64;
      const double cs = std::cos(2 * half), sn = std::sin(2 * half) * (positive ? 1 : -1);
      circleCorners_.resize(size_t(n));
      double c = std::cos(half), s = std::sin(half) * (positive ? 1 : -1);
      circleBox_ = {kNoBox, kNoBox, -kNoBox, -kNoBox};
      for (FT_Vector& corner : circleCorners_) {
        corner = {roundHalfAway(R * c), roundHalfAway(R * s)};
        const double c2 = c * cs - s * sn;
        s = s * cs + c * sn;
        c = c2;
        circleBox_ = {std::min(circleBox_.xMin, corner.x), std::min(circleBox_.yMin, corner.y),
                      std::max(circleBox_.xMax, corner.x), std::max(circleBox_.yMax, corner.y)};
      }
      circleRadius_ = r;
      circlePositive_ = positive;
    }
    const FT_Pos x0 = fixed(cx), y0 = fixed(cy);
    reserve(int(circleCorners_.size()), 1);
    for (const FT_Vector& corner : circleCorners_) put(x0 + corner.x, y0 + corner.y);
    close();
    grow(x0 + circleBox_.xMin, y0 + circleBox_.yMin, x0 + circleBox_.xMax, y0 + circleBox_.yMax);
  }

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

// What blendShape needs to write spans into the target.
struct SpanWriter {
  uint32_t* pixels;
  size_t stride;
  int ox, oy;  // the outline's origin on the target
  bool opaque;
  const uint32_t* sources;
  int y1 = 0;  // the row below the shape's last: nothing is fetched from there on
};

// Blends the rasteriser's spans of one row: each span has one coverage for all its pixels.
void blendSpans(int y, int count, const FT_Span* spans, void* user) {
  const SpanWriter& w = *static_cast<const SpanWriter*>(user);
  // The writer's fields in locals: the compiler cannot tell that the pixel stores leave them be.
  const size_t stride = w.stride;
  const uint32_t* sources = w.sources;
  const bool opaque = w.opaque;
  // The row, and the outline's origin in it (left of the target for a shape that starts there:
  // a span's column from the origin is not).
  uint32_t* row = w.pixels + size_t(y + w.oy) * stride;
  const int ox = w.ox;
  // The spans of the next row mostly lie over the same columns: start fetching those pixels
  // into the cache now (the processor's own prefetching does not follow steps of a whole row).
  const bool more = y + w.oy + 1 < w.y1;
#if defined(QUORLEN_BLEND4)
  // The pixels of one-pixel spans (most spans: the cells along an edge) go four at a time
  // through the blend of four where the four are opaque; the spans of a row never overlap.
  using pixelblend::Quad;
  int xs[4];
  uint32_t ss[4];
  int k = 0;
  for (int i = 0; i < count; ++i) {
    const FT_Span& span = spans[i];
    const uint32_t src = sources[span.coverage];
    const int x = ox + span.x;
    if (more) __builtin_prefetch(row + stride + x, 1);
    if (span.len != 1) {
      pixelblend::blendSpan(row + x, src, span.len, opaque);
      continue;
    }
    xs[k] = x;
    ss[k] = src;
    if (++k < 4) continue;
    k = 0;
    const Quad d = pixelblend::quad(row[xs[0]], row[xs[1]], row[xs[2]], row[xs[3]]);
    if (!opaque && !pixelblend::allOpaque(d)) {
      for (int j = 0; j < 4; ++j) row[xs[j]] = BitmapData::blend(row[xs[j]], ss[j], false);
      continue;
    }
    const Quad b = pixelblend::overOpaque(d, pixelblend::quad(ss[0], ss[1], ss[2], ss[3]));
    row[xs[0]] = uint32_t(_mm_cvtsi128_si32(b));
    row[xs[1]] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(b, 1)));
    row[xs[2]] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(b, 2)));
    row[xs[3]] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(b, 3)));
  }
  for (int j = 0; j < k; ++j) row[xs[j]] = BitmapData::blend(row[xs[j]], ss[j], opaque);
#else
  for (int i = 0; i < count; ++i) {
    const FT_Span& span = spans[i];
    const uint32_t src = sources[span.coverage];
    const int x = ox + span.x;
    if (more) __builtin_prefetch(row + stride + x, 1);
    if (span.len == 1) {  // most spans of an edge
      uint32_t& d = row[x];
      d = BitmapData::blend(d, src, opaque);
    } else {
      pixelblend::blendSpan(row + x, src, span.len, opaque);
    }
  }
#endif
}

// The spans the rasteriser gave for one outline, call by call, with rows and x from a
// whole-pixel origin; they reach width pixels right of it.
struct SpanRecord {
  struct Call {
    int y;
    uint32_t first, count;
  };
  std::vector<Call> calls;
  std::vector<FT_Span> spans;
  int width = 0;
  void clear() {
    calls.clear();
    spans.clear();
  }
};

// What the rasteriser's spans go to while it draws: the writer, and where to keep them (moved by
// (dx, dy)) when they are kept; and the last row it gave spans for.
struct RasterWriter {
  SpanWriter writer;
  SpanRecord* record;
  int dx, dy;
  int lastRow = 0;
};
// Blends the rasteriser's spans.
void rasterSpans(int y, int count, const FT_Span* spans, void* user) {
  RasterWriter& r = *static_cast<RasterWriter*>(user);
  r.lastRow = y;
  blendSpans(y, count, spans, &r.writer);
}
// Blends the rasteriser's spans and keeps them.
void recordSpans(int y, int count, const FT_Span* spans, void* user) {
  RasterWriter& r = *static_cast<RasterWriter*>(user);
  r.lastRow = y;
  SpanRecord& rec = *r.record;
  rec.calls.push_back({y - r.dy, uint32_t(rec.spans.size()), uint32_t(count)});
  for (int i = 0; i < count; ++i) {
    rec.spans.push_back({short(spans[i].x - r.dx), spans[i].len, spans[i].coverage});
  }
  blendSpans(y, count, spans, &r.writer);
}

// Blends recorded spans, their origin at (w.ox, w.oy), cut to the box. Cutting the spans gives
// what the rasteriser gives with the box as its clip: it clips whole rows, and pixels left of the
// clip still add their cover to those right of it.
void replaySpans(const SpanRecord& rec, const PixelBox& box, const SpanWriter& w) {
  void* user = const_cast<SpanWriter*>(&w);
  const int cx0 = box.x0 - w.ox, cx1 = box.x1 - w.ox;
  const int cy0 = box.y0 - w.oy, cy1 = box.y1 - w.oy;
  const bool wholeRows = cx0 <= 0 && rec.width <= cx1;
  constexpr int kCut = 32;
  FT_Span cut[kCut];
  for (const SpanRecord::Call& call : rec.calls) {
    if (call.y < cy0 || call.y >= cy1) continue;
    const FT_Span* spans = &rec.spans[call.first];
    if (wholeRows) {
      blendSpans(call.y, int(call.count), spans, user);
      continue;
    }
    int k = 0;
    for (uint32_t i = 0; i < call.count; ++i) {
      const int a = std::max<int>(spans[i].x, cx0);
      const int b = std::min<int>(spans[i].x + spans[i].len, cx1);
      if (a >= b) continue;
      cut[k++] = {short(a), static_cast<unsigned short>(b - a), spans[i].coverage};
      if (k == kCut) {
        blendSpans(call.y, k, cut, user);
        k = 0;
      }
    }
    if (k > 0) blendSpans(call.y, k, cut, user);
  }
}

// The coverage of one layer: an outline in 26.6 fixed point with its origin on the target, or
// (outline null) every pixel of the box wholly.
struct Coverage {
  FT_Library library = nullptr;
  FT_Outline* outline = nullptr;
  int ox = 0, oy = 0;
  // Spans of an earlier outline to blend instead of rasterising this one, from (ox, oy).
  const SpanRecord* replay = nullptr;
  // Where to keep the rasteriser's spans, from (ox + recordX, oy + recordY), when it draws the
  // outline in one piece.
  SpanRecord* record = nullptr;
  int recordX = 0, recordY = 0;
  // The outline cut into strips of rows for the box's rows, drawn strip by strip; null to draw it
  // whole.
  const OutlineStrips* strips = nullptr;
};

// Large shapes are drawn in horizontal bands on several threads at once. The rasteriser works
// row by row: what it gives a pixel does not depend on the clip box, so bands that split the
// rows between them make the same picture as one thread.
constexpr int kMaxThreads = 8;
// A shape is split only when its box holds at least this many pixels, in bands of at least
// this many rows: below that, handing the bands out costs more than it saves (measured with
// the circles of BM_CircleBands: a 96x96 one loses, a 128x128 one gains a little).
constexpr int64_t kBandMinPixels = 128 * 128;
constexpr int kBandMinRows = 16;
// A worker that has drawn a band looks this long for the next shape before it sleeps (shapes
// come one after the other while a picture is drawn; none come while the toy idles).
constexpr auto kWorkerLinger = std::chrono::microseconds(50);

// Whether a shape with this box is drawn in bands (when there are threads for them).
bool inBands(const PixelBox& box) {
  const int rows = box.y1 - box.y0;
  return int64_t(rows) * (box.x1 - box.x0) >= kBandMinPixels && rows >= 2 * kBandMinRows;
}

// The cores this process may run on, at most kMaxThreads.
int defaultThreads() {
  int n = int(std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    n = n > 0 ? std::min(n, allowed) : allowed;
  }
  return std::clamp(n, 1, kMaxThreads);
}

// Threads that draw the bands of one shape at a time, together with the thread that asks.
// Each worker has its own rasteriser; the outline is only read while the bands are drawn.
// Shapes come one after the other, tens of microseconds apart, while a picture is drawn: a
// worker that has drawn a band keeps looking for the next shape a little while, then sleeps
// until one comes (so none of them runs while the toy idles).
class BandPool {
 public:
  // Draws band i of a job; library is the rasteriser of the thread that draws it.
  using BandFn = void (*)(const void* job, FT_Library library, int band);

  explicit BandPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  ~BandPool() {
    stop_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  int threads() const { return int(workers_.size()) + 1; }

  // Draws bands 0 to bands - 1 of job, on the workers and on this thread (with library), and
  // returns when all are drawn.
  void run(BandFn fn, const void* job, int bands, FT_Library library) {
    fn_ = fn;
    job_ = job;
    bands_ = bands;
    next_.store(0);
    open_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (int i; (i = next_.fetch_add(1)) < bands;) fn(job, library, i);
    // No worker joins from now on; wait for those that did to finish their bands.
    open_.store(false);
    const auto until = std::chrono::steady_clock::now() + kCallerSpin;
    while (active_.load() != 0 && std::chrono::steady_clock::now() < until) pause();
    for (int active; (active = active_.load()) != 0;) active_.wait(active);
  }

 private:
  // How long the thread that asks looks for the workers to finish before it sleeps.
  static constexpr auto kCallerSpin = std::chrono::microseconds(50);

  static void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
  }

  void work() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;  // the other threads draw its share
    uint64_t seen = generation_.load();
    bool lingering = false;
    while (!stop_.load()) {
      if (lingering) {
        const auto until = std::chrono::steady_clock::now() + kWorkerLinger;
        while (generation_.load() == seen && std::chrono::steady_clock::now() < until) pause();
        lingering = false;
      }
      generation_.wait(seen);
      seen = generation_.load();
      // Join the job only while it is open: its fields stay as they are until every thread
      // that joined has left.
      active_.fetch_add(1);
      if (open_.load() && generation_.load() == seen) {
        const BandFn fn = fn_;
        const void* job = job_;
        const int bands = bands_;
        for (int i; (i = next_.fetch_add(1)) < bands;) {
          fn(job, library, i);
          lingering = true;
        }
      }
      if (active_.fetch_sub(1) == 1) active_.notify_all();
    }
    FT_Done_FreeType(library);
  }

  std::vector<std::thread> workers_;
  // The job: written by run() before it opens the job, read by the workers that joined it.
  BandFn fn_ = nullptr;
  const void* job_ = nullptr;
  int bands_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> generation_{0};  // one more for every job, and to stop
  std::atomic<int> next_{0};             // the next band to draw
  std::atomic<int> active_{0};           // workers in the job
};

// The threads that draw bands: set for tests and measurements, 0 for the default.
std::mutex& bandPoolMutex() {
  static std::mutex m;
  return m;
}
int requestedThreads = 0;  // under bandPoolMutex()

// The pool for the thread count now asked for (null for one thread), started on first use and
// joined at exit. Call with bandPoolMutex() held.
BandPool* bandPool() {
  static std::unique_ptr<BandPool> pool;
  static const int cores = defaultThreads();
  const int threads = requestedThreads > 0 ? std::min(requestedThreads, kMaxThreads) : cores;
  if (threads <= 1) {
    pool.reset();
    return nullptr;
  }
  if (!pool || pool->threads() != threads) {
    pool.reset();
    pool = std::make_unique<BandPool>(threads);
  }
  return pool.get();
}

// Rasterises the outline into the clip box (in the outline's pixels). The rasteriser stops at a
// row that holds more cells than its buffer, with the rows above it drawn; the rows from there
// are drawn again in two halves of the box's columns, each with fewer cells to a row (what the
// rasteriser gives a pixel does not depend on the clip box). False when it fails otherwise.
bool render(FT_Library library, FT_Outline& outline, FT_Raster_Params& params, RasterWriter& r,
            FT_BBox clip) {
  for (;;) {
    r.lastRow = int(clip.yMin) - 1;
    params.source = &outline;
    params.clip_box = clip;
    const FT_Error error = FT_Outline_Render(library, &outline, &params);
    if (error == 0) return true;
    if (FT_ERROR_BASE(error) != FT_Err_Raster_Overflow || clip.xMax - clip.xMin < 2) return false;
    clip.yMin = r.lastRow + 1;
    const FT_Pos middle = clip.xMin + (clip.xMax - clip.xMin) / 2;
    if (!render(library, outline, params, r, {clip.xMin, clip.yMin, middle, clip.yMax})) {
      return false;
    }
    clip.xMin = middle;
  }
}

// Blends the spans of the coverage in the rows [box.y0, box.y1) with the given rasteriser;
// false when the rasteriser fails.
bool blendRows(FT_Library library, const PixelBox& box, const Coverage& coverage,
               const SpanWriter& w) {
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  RasterWriter writer{w, coverage.record, coverage.recordX, coverage.recordY};
  params.gray_spans = coverage.record ? recordSpans : rasterSpans;
  params.user = &writer;
  const int x0 = box.x0 - coverage.ox, y0 = box.y0 - coverage.oy;
  const int x1 = box.x1 - coverage.ox, y1 = box.y1 - coverage.oy;
  if (!coverage.strips) return render(library, *coverage.outline, params, writer, {x0, y0, x1, y1});
  const OutlineStrips& strips = *coverage.strips;
  for (int s = 0; s < strips.count(); ++s) {
    const int top = std::max(y0, strips.top(s)), bottom = std::min(y1, strips.bottom(s));
    if (top >= bottom) continue;
    FT_Outline strip = strips.outline(s);
    if (!render(library, strip, params, writer, {x0, top, x1, bottom})) return false;
  }
  return true;
}

// A shape split into bands of rows.
struct BandJob {
  const PixelBox* box;
  const Coverage* coverage;
  const SpanWriter* writer;
  int bands;

  std::atomic<bool>* failed;  // set when the rasteriser fails on a band

  static void draw(const void* job, FT_Library library, int i) {
    const BandJob& j = *static_cast<const BandJob*>(job);
    const PixelBox& b = *j.box;
    const int rows = b.y1 - b.y0;
    const PixelBox band{b.x0, b.y0 + int(int64_t(rows) * i / j.bands), b.x1,
                        b.y0 + int(int64_t(rows) * (i + 1) / j.bands)};
    if (j.coverage->replay) {
      replaySpans(*j.coverage->replay, band, *j.writer);
    } else if (!blendRows(library, band, *j.coverage, *j.writer)) {
      j.failed->store(true);
    }
  }
};

// The one place where a shape's pixels reach the target: blends sources[coverage] source-over
// into every pixel of box (already clipped to the target) that the coverage reaches. A large
// shape is drawn in bands on several threads, each writing only its own rows. False when the
// rasteriser fails.
bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]) {
  if (box.empty()) return true;
  target.markDirty(box);
  SpanWriter w{target.pixels(), size_t(target.width()), coverage.ox,
               coverage.oy,     !target.transparent(),  sources};
  w.y1 = box.y1;
  if (!coverage.outline) {
    for (int y = box.y0; y < box.y1; ++y) {
      pixelblend::blendSpan(w.pixels + size_t(y) * w.stride + size_t(box.x0), sources[255],
                            box.x1 - box.x0, w.opaque);
    }
    return true;
  }
  if (inBands(box) && !coverage.record) {
    // Another thread drawing a shape at the same time draws its own alone.
    std::unique_lock lock(bandPoolMutex(), std::try_to_lock);
    if (BandPool* pool = lock ? bandPool() : nullptr) {
      const int rows = box.y1 - box.y0;
      std::atomic<bool> failed{false};
      const BandJob job{&box, &coverage, &w, std::min(rows / kBandMinRows, pool->threads()),
                        &failed};
      pool->run(BandJob::draw, &job, job.bands, coverage.library);
      return !failed.load();
    }
  }
  if (coverage.replay) {
    replaySpans(*coverage.replay, box, w);
    return true;
  }
  return blendRows(coverage.library, box, coverage, w);
}

// Outlines of up to this many points are kept for reuse.
constexpr int kReuseMaxPoints = 8192;
// Slots of the table of outlines seen once (a hash each).
constexpr size_t kSeenSlots = size_t(1) << 16;
// No outline is kept while those kept take this many bytes or more.
constexpr size_t kReuseBudget = size_t(32) << 20;
// Memory dropped from the kept outlines is given back to the system once this much has been
// dropped since it last was.
constexpr size_t kReuseGiveBack = size_t(256) << 10;

// Spans the rasteriser gave for outlines drawn more than once, blended again for an outline
// that is the same up to a move by whole pixels (the same shape drawn again elsewhere at the
// same fraction of a pixel, or in the same place on the next picture): the rasteriser's spans
// move with it and do not change. A shape cut by the box keeps the spans of that cut, found
// again only under the same cut. The first time an outline is seen only its hash is kept, so
// that shapes drawn once (moving ones) cost no more than the hash; its spans are kept the second
// time, and blended from the third.
class SpanReuse {
 public:
  // Looks the outline (of a shape with this box on the target, clipped) up, and sets the coverage
  // to replay the spans kept for it, or to keep the spans the rasteriser gives now.
  // points is the box of the outline's points.
  void prepare(const FT_Outline& o, const FT_BBox& points, const PixelBox& box, Coverage& c) {
    const int n = o.n_points;
    if (n <= 0 || n > kReuseMaxPoints) return;
    const FT_Pos x0 = points.xMin, y0 = points.yMin, x1 = points.xMax, y1 = points.yMax;
    // The whole pixel at the outline's top left, and the pixels its cells can reach from there.
    const FT_Pos px = x0 >> 6, py = y0 >> 6;
    const FT_Pos width = (x1 >> 6) - px + 1, height = (y1 >> 6) - py + 1;
    const FT_Pos tx = c.ox + px, ty = c.oy + py;
    // The cut, from that pixel: none when the shape lies wholly inside the box.
    PixelBox cut{};
    if (!(tx >= box.x0 && ty >= box.y0 && tx + width <= box.x1 && ty + height <= box.y1)) {
      cut = {int(box.x0 - tx), int(box.y0 - ty), int(box.x1 - tx), int(box.y1 - ty)};
    }
    const uint64_t now = ++clock_;
    if (now >= nextCheck_ || admitted_ >= kCheckAdmissions) checkRoom(now);
    // The same outline as the last one found (a grid of the same shape): no hash needed.
    const FT_Pos ox = px * 64, oy = py * 64;
    if (last_ && last_->matches(o, ox, oy, cut)) {
      replay(*last_, now, tx, ty, c);
      return;
    }
    uint64_t h = mix(0x9E3779B97F4A7C15ull, uint64_t(o.flags) << 32 | uint32_t(n));
    h = mix(h, uint64_t(uint32_t(cut.x0)) << 32 | uint32_t(cut.y0));
    h = mix(h, uint64_t(uint32_t(cut.x1)) << 32 | uint32_t(cut.y1));
    for (int i = 0; i < n; ++i) {
      const auto x = uint32_t(o.points[i].x - ox), y = uint32_t(o.points[i].y - oy);
      h = mix(h, uint64_t(x) << 32 | y);
    }
    for (int i = 0; i < o.n_contours; ++i) h = mix(h, uint64_t(uint16_t(o.contours[i])));
    h = finish(h) | 1;  // 0 marks an empty slot

    auto found = entries_.find(h);
    if (found != entries_.end() && found->second.matches(o, ox, oy, cut)) {
      replay(found->second, now, tx, ty, c);
      return;
    }
    if (seen_.empty()) seen_.assign(kSeenSlots, 0);
    uint64_t& slot = seen_[h & (kSeenSlots - 1)];
    if (slot != h) {
      slot = h;
      return;
    }
    // Seen before: keep it, and its spans as the rasteriser gives them now, while there is room.
    const bool replacing = found != entries_.end();  // another outline with the same hash
    if (!admitting_ && !replacing) return;
    ++admitted_;
    Entry& e = entries_[h];
    last_ = &e;
    e.used = now;
    e.frame = frame_;
    e.flags = o.flags;
    e.cut = cut;
    e.points.resize(2 * size_t(n));
    for (int i = 0; i < n; ++i) {
      // Within the outline's box: small enough for 32 bits.
      e.points[2 * size_t(i)] = int32_t(o.points[i].x - ox);
      e.points[2 * size_t(i) + 1] = int32_t(o.points[i].y - oy);
    }
    e.tags.assign(o.tags, o.tags + n);
    e.contours.assign(o.contours, o.contours + o.n_contours);
    e.spans.clear();
    e.spans.width = int(width);
    // The spans go to a buffer kept from outline to outline, and to the entry in one piece when
    // the outline is drawn (finish): one allocation each, of the size they need.
    recording_ = &e;
    recordingHash_ = h;
    recorded_.clear();
    c.record = &recorded_;
    c.recordX = int(px);
    c.recordY = int(py);
  }

  // The bytes the kept spans and the tables take.
  size_t bytes() const {
    size_t total = seen_.capacity() * sizeof(uint64_t) +
                   recorded_.calls.capacity() * sizeof(SpanRecord::Call) +
                   recorded_.spans.capacity() * sizeof(FT_Span);
    for (const auto& [hash, e] : entries_) total += e.bytes();
    return total;
  }

  // Counts a frame; every kCheckFrames frames, drops what no frame has used for a while.
  void frameDone() {
    if (++frame_ < nextFrameCheck_) return;
    nextFrameCheck_ = frame_ + kCheckFrames;
    if (!entries_.empty() || !seen_.empty() || recorded_.spans.capacity() > 0) checkRoom(clock_);
  }

  // Drops the entry whose spans were being recorded (the outline was not drawn).
  void abandon() {
    if (!recording_) return;
    if (last_ == recording_) last_ = nullptr;
    entries_.erase(recordingHash_);
    recording_ = nullptr;
  }

  // Copies the spans recorded for the outline just drawn into its entry.
  void finish() {
    if (!recording_) return;
    recording_->spans.calls.assign(recorded_.calls.begin(), recorded_.calls.end());
    recording_->spans.spans.assign(recorded_.spans.begin(), recorded_.spans.end());
    recording_ = nullptr;
  }

 private:
  struct Entry {
    uint64_t used = 0;   // the last lookup that found or kept it
    uint64_t frame = 0;  // and the frame it came in
    int flags = 0;
    PixelBox cut;
    std::vector<int32_t> points;  // x, y, ... from the whole-pixel origin
    std::vector<char> tags;
    std::vector<short> contours;
    SpanRecord spans;

    // Whether the outline, less the origin (ox, oy), under the cut c is this one.
    bool matches(const FT_Outline& o, FT_Pos ox, FT_Pos oy, const PixelBox& c) const {
      if (flags != o.flags || points.size() != 2 * size_t(o.n_points) ||
          contours.size() != size_t(o.n_contours) || cut.x0 != c.x0 || cut.y0 != c.y0 ||
          cut.x1 != c.x1 || cut.y1 != c.y1) {
        return false;
      }
      for (int i = 0; i < o.n_points; ++i) {
        if (points[2 * size_t(i)] != o.points[i].x - ox ||
            points[2 * size_t(i) + 1] != o.points[i].y - oy) {
          return false;
        }
      }
      return std::memcmp(contours.data(), o.contours, contours.size() * sizeof(short)) == 0 &&
             std::memcmp(tags.data(), o.tags, tags.size()) == 0;
    }
    size_t bytes() const {
      return sizeof(Entry) + points.capacity() * sizeof(int32_t) + tags.capacity() +
             contours.capacity() * sizeof(short) +
             spans.calls.capacity() * sizeof(SpanRecord::Call) +
             spans.spans.capacity() * sizeof(FT_Span);
    }
  };

  // Sets the coverage to blend the entry's spans, from (tx, ty).
  void replay(Entry& e, uint64_t now, FT_Pos tx, FT_Pos ty, Coverage& c) {
    e.used = now;
    e.frame = frame_;
    last_ = &e;
    c.replay = &e.spans;
    c.ox = int(tx);
    c.oy = int(ty);
  }

  static uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
  }
  // Spreads every bit of the hash over all of them (the slot takes the low ones).
  static uint64_t finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }

  // Every so many lookups (or admissions), and every so many frames: drops the entries not used
  // for a while, and keeps admitting new ones only while all of them fit the budget. Entries in
  // use are not dropped for new ones: when more shapes come again than fit, a fixed part of them
  // is served every time, where dropping the oldest would serve none.
  void checkRoom(uint64_t now) {
    size_t total = 0, dropped = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.used + kStaleLookups < now || it->second.frame + kStaleFrames < frame_) {
        if (&it->second == last_) last_ = nullptr;
        dropped += it->second.bytes();
        it = entries_.erase(it);
      } else {
        total += it->second.bytes();
        ++it;
      }
    }
    admitting_ = total < kReuseBudget;
    // With nothing kept, and nothing looked up since the last check, the table of outlines seen
    // and the buffer of spans go too.
    if (entries_.empty() && now == checkedAt_) {
      dropped += seen_.capacity() * sizeof(uint64_t) +
                 recorded_.calls.capacity() * sizeof(SpanRecord::Call) +
                 recorded_.spans.capacity() * sizeof(FT_Span);
      std::vector<uint64_t>().swap(seen_);
      std::vector<SpanRecord::Call>().swap(recorded_.calls);
      std::vector<FT_Span>().swap(recorded_.spans);
    }
    checkedAt_ = now;
    // The freed memory goes back to the system once there is a fair amount of it: the kept spans
    // of a busy picture should not stay with the toy for good.
    untrimmed_ += dropped;
    if (untrimmed_ >= kReuseGiveBack) {
      malloc_trim(0);
      untrimmed_ = 0;
    }
    admitted_ = 0;
    nextCheck_ = now + kCheckLookups;
  }

  // An entry not used for this many lookups, or frames (three seconds of the toy's steps), is
  // dropped; room is checked every kCheckLookups lookups, after every kCheckAdmissions
  // admissions, and every kCheckFrames frames.
  static constexpr uint64_t kStaleLookups = 1 << 16;
  static constexpr uint64_t kCheckLookups = 1 << 12;
  static constexpr int kCheckAdmissions = 64;
  static constexpr uint64_t kStaleFrames = 90;
  static constexpr uint64_t kCheckFrames = 30;

  std::unordered_map<uint64_t, Entry> entries_;
  Entry* recording_ = nullptr;  // the entry whose spans are being recorded
  uint64_t recordingHash_ = 0;  // and its key
  SpanRecord recorded_;
  std::vector<uint64_t> seen_;
  Entry* last_ = nullptr;  // the last entry found or kept
  uint64_t clock_ = 0;
  uint64_t nextCheck_ = 0;
  uint64_t checkedAt_ = 0;  // the lookup of the last check
  size_t untrimmed_ = 0;    // bytes dropped since memory was last given back
  uint64_t frame_ = 0;
  uint64_t nextFrameCheck_ = kCheckFrames;
  bool admitting_ = true;
  int admitted_ = 0;
};

// A closed path of four corners (a fifth point may repeat the first) along the axes, every
// corner on whole pixels: the rectangle it bounds, [x0, x1) x [y0, y1).
bool pixelRectangle(const Point* p, uint32_t n, double& x0, double& y0, double& x1, double& y1) {
  if (n == 5 && (p[4].x != p[0].x || p[4].y != p[0].y)) return false;
  if (n != 4 && n != 5) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    if (p[i].x != std::floor(p[i].x) || p[i].y != std::floor(p[i].y)) return false;
  }
  const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!across && !down) return false;
  x0 = std::min(p[0].x, p[2].x);
  x1 = std::max(p[0].x, p[2].x);
  y0 = std::min(p[0].y, p[2].y);
  y1 = std::max(p[0].y, p[2].y);
  return true;
}

}  // namespace

// The geometry of one layer in target pixels, and everything a render reuses.
struct Graphics::Scratch {
  // Input of a layer.
  std::vector<Point> points;
  std::vector<Run> runs;
  std::vector<Circle> circles;
  // One tile's path, in tile coordinates.
  std::vector<Point> tilePoints;
  std::vector<Run> tileRuns;
  std::vector<Circle> tileCircles;
  // Work buffers.
  std::vector<Point> clipped, clipTmp, arc;
  std::vector<uint32_t> order, next;
  std::vector<Point> sorted;
  std::vector<FT_Vector> piece, kept;
  std::vector<Point> corners, ring, hole;

  // The rasteriser and the stroker, and the outline they work on.
  FT_Library library = nullptr;
  FT_Stroker stroker = nullptr;
  OutlineBuffer outline;
  OutlineStrips strips;
  SpanReuse reuse;
  // Whether the stroker's outlines turn the positive way (as a circle drawn with a growing
  // angle does); circles of strokes turn the same way, so that they add up with the rest.
  bool strokesPositive = true;

  // The source pixel for each coverage, for the colour and alpha of the last layer drawn.
  uint32_t sources[256] = {};
  bool sourcesValid = false;
  double sourcesAlpha = 0;
  uint32_t sourcesRgb = 0;

  Scratch() {
    if (FT_Init_FreeType(&library) != 0 || FT_Stroker_New(library, &stroker) != 0) {
      if (library) FT_Done_FreeType(library);
      throw std::runtime_error("cannot start the shape rasteriser");
    }
    // Which way the stroker turns: the sign of the area of a stroked segment.
    FT_Stroker_Set(stroker, 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Vector a{0, 0}, b{640, 0};
    FT_Stroker_BeginSubPath(stroker, &a, true);
    FT_Stroker_LineTo(stroker, &b);
    FT_Stroker_EndSubPath(stroker);
    exportStroke();
    double area = 0;
    FT_Outline o = outline.view(0);
    for (int i = 0; i < o.n_points; ++i) {
      const FT_Vector& p = o.points[i];
      const FT_Vector& q = o.points[(i + 1) % o.n_points];
      area += double(p.x) * double(q.y) - double(q.x) * double(p.y);
    }
    strokesPositive = area > 0;
    outline.clear();
  }
  ~Scratch() {
    FT_Stroker_Done(stroker);
    FT_Done_FreeType(library);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Collects layer li's figures in target pixels; false when one of them is not finite.
  bool gather(const Graphics& g, size_t li, const Matrix& m);

  // Moves what the stroker made into the outline, and empties the stroker.
  void exportStroke() {
    FT_UInt np = 0, nc = 0;
    FT_Stroker_GetCounts(stroker, &np, &nc);
    outline.reserve(int(np), int(nc));
    FT_Outline o = outline.view(0);
    FT_Stroker_Export(stroker, &o);
    outline.adopt(o);
    FT_Stroker_Rewind(stroker);
  }

  // Rasterises the outline into the target and empties it.
  void flush(BitmapData& target, const PixelBox& box, bool fill, int ox, int oy) {
    if (outline.empty()) return;
    FT_Outline o = outline.view(fill ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE);
    Coverage coverage{library, &o, ox, oy};
    reuse.prepare(o, outline.box(), box, coverage);
    if (!coverage.replay && strips.split(o, box.y0 - oy, box.y1 - oy) > 0) {
      coverage.strips = &strips;
    }
    const bool drawn = blendShape(target, box, coverage, sources);
    outline.clear();
    if (!drawn) {
      reuse.abandon();
      throw std::runtime_error("ERROR: the shape rasteriser failed on a shape");
    }
    reuse.finish();
  }

  // Whether the tile's figures are better filled in pieces: one of them holds more points than
  // one outline can, or they would cost the rasteriser too much whole.
  bool fillsInPieces() const {
    return std::any_of(tileRuns.begin(), tileRuns.end(),
                       [](const Run& r) { return r.count > uint32_t(kMaxOutlinePoints); }) ||
           rasterWork(tilePoints, tileRuns) > kPieceWork;
  }

  // The cells the rasteriser walks to fill the figures, estimated. It walks each edge cell by
  // cell, from one end to the other, for every band of rows the edge reaches: a band holds 85
  // rows, or fewer where the rows hold more cells than its buffer (the estimate spreads the cells
  // evenly over the rows), down to a single row. Many long edges crossing one another cost most.
  static double rasterWork(const std::vector<Point>& pts, const std::vector<Run>& runs) {
    double cells = 0, cellRows = 0, top = INFINITY, bottom = -INFINITY;
    for (const Run& r : runs) {
      for (uint32_t i = 0; i < r.count; ++i) {
        const Point& a = pts[r.first + i];
        const Point& b = pts[r.first + (i + 1 == r.count ? 0 : i + 1)];
        const double rows = std::fabs(b.y - a.y) + 1, edge = std::fabs(b.x - a.x) + rows;
        cells += edge;
        cellRows += edge * rows;
        top = std::min(top, a.y);
        bottom = std::max(bottom, a.y);
      }
    }
    const double bandRows = std::clamp(640 / (cells / (bottom - top + 1)), 1.0, 85.0);
    return cells + cellRows / bandRows;
  }

  // Fills the tile's figures (fillsInPieces) in pieces of the tile, each with every figure cut
  // to its rows, or for a single row to its columns, until they fit one outline and cost the
  // rasteriser little: the cut leaves the coverage of the piece's pixels as it is (the edges it
  // adds lie along the piece's sides, and what lies beyond its left side still counts for the
  // pixels right of it). Circles go as the polygons of their chords.
  void fillInPieces(BitmapData& target, const PixelBox& tile, int ox, int oy) {
    std::vector<Point> pts(tilePoints);
    std::vector<Run> runs(tileRuns);
    for (const Circle& c : tileCircles) {
      const int n = (arcSegments(c.r, 2 * std::numbers::pi) + 3) / 4 * 4;
      const double half = std::numbers::pi / n;
      const double R = c.r / (1 - half * half / 3);
      runs.push_back({uint32_t(pts.size()), uint32_t(n)});
      for (int i = 0; i < n; ++i) {
        const double a = half * (2 * i + 1);
        pts.push_back({c.cx + R * std::cos(a), c.cy + R * std::sin(a)});
      }
    }
    fillPiece(target, tile, ox, oy, pts, runs);
  }

  void fillPiece(BitmapData& target, const PixelBox& piece, int ox, int oy,
                 const std::vector<Point>& pts, const std::vector<Run>& runs) {
    size_t total = 0;
    for (const Run& r : runs) total += r.count;
    if (total == 0) return;
    const int rows = piece.y1 - piece.y0, columns = piece.x1 - piece.x0;
    if (total <= size_t(kMaxOutlinePoints) && (rows == 1 || rasterWork(pts, runs) <= kPieceWork)) {
      for (const Run& run : runs) {
        makeRoom(target, piece, true, ox, oy, int(run.count), 1);
        emitContour(pts, run.first, run.count);
      }
      flush(target, piece, true, ox, oy);
      return;
    }
    if (rows == 1 && columns == 1) {
      fillPixel(target, piece, ox, oy, pts, runs);
      return;
    }
    // Two halves, of the rows or else of the columns, each with the figures cut to it.
    constexpr double inf = std::numeric_limits<double>::infinity();
    PixelBox halves[2] = {piece, piece};
    Box cuts[2] = {{-inf, -inf, inf, inf}, {-inf, -inf, inf, inf}};
    if (rows > 1) {
      const int middle = piece.y0 + rows / 2;
      halves[0].y1 = halves[1].y0 = middle;
      cuts[0].y1 = cuts[1].y0 = middle - oy;
    } else {
      const int middle = piece.x0 + columns / 2;
      halves[0].x1 = halves[1].x0 = middle;
      cuts[0].x1 = cuts[1].x0 = middle - ox;
    }
    for (int h = 0; h < 2; ++h) {
      std::vector<Point> cutPts;
      std::vector<Run> cutRuns;
      for (const Run& run : runs) {
        clipPolygon(&pts[run.first], run.count, cuts[h], clipped, clipTmp);
        if (clipped.size() < 3) continue;
        cutRuns.push_back({uint32_t(cutPts.size()), uint32_t(clipped.size())});
        cutPts.insert(cutPts.end(), clipped.begin(), clipped.end());
      }
      fillPiece(target, halves[h], ox, oy, cutPts, cutRuns);
    }
  }

  // One pixel whose figures still hold too many points: its coverage as the rasteriser works it
  // out, from the area of the figures cut to the pixel, folded even-odd.
  void fillPixel(BitmapData& target, const PixelBox& pixel, int ox, int oy,
                 const std::vector<Point>& pts, const std::vector<Run>& runs) {
    const Box box{double(pixel.x0 - ox), double(pixel.y0 - oy), double(pixel.x1 - ox),
                  double(pixel.y1 - oy)};
    double area = 0;
    for (const Run& run : runs) {
      clipPolygon(&pts[run.first], run.count, box, clipped, clipTmp);
      for (size_t i = 0; i < clipped.size(); ++i) {
        const Point& a = clipped[i];
        const Point& b = clipped[(i + 1) % clipped.size()];
        area += (a.x - box.x0) * (b.y - box.y0) - (b.x - box.x0) * (a.y - box.y0);
      }
    }
    int coverage = int(std::floor(std::fabs(area) / 2 * 256)) & 511;
    if (coverage > 256) coverage = 512 - coverage;
    if (coverage == 0) return;
    target.markDirty(pixel);
    uint32_t& d = target.pixels()[size_t(pixel.y0) * size_t(target.width()) + size_t(pixel.x0)];
    d = BitmapData::blend(d, sources[std::min(coverage, 255)], !target.transparent());
  }

  // Flushes first when the outline has no room for np points and nc contours more.
  void makeRoom(BitmapData& target, const PixelBox& box, bool fill, int ox, int oy, int np,
                int nc) {
    if (outline.points() + np > kMaxOutlinePoints ||
        outline.contours() + nc > kMaxOutlineContours) {
      flush(target, box, fill, ox, oy);
    }
  }

  // The stroke of a polyline of the tile (pixels from the tile's origin) into the outline.
  void strokeRun(BitmapData& target, const PixelBox& box, int ox, int oy, double halfWidth,
                 const Point* p, uint32_t n) {
    // The corners on the rasteriser's grid, without repeats.
    piece.clear();
    for (uint32_t i = 0; i < n; ++i) {
      const FT_Vector v{fixed(p[i].x), fixed(p[i].y)};
      if (piece.empty() || piece.back().x != v.x || piece.back().y != v.y) piece.push_back(v);
    }
    if (piece.size() == 1) {  // a dot
      makeRoom(target, box, false, ox, oy, kMaxArcSegments, 1);
      outline.addCircle(piece[0].x / 64.0, piece[0].y / 64.0, halfWidth, strokesPositive);
      return;
    }
    // The stroker's outline of parts that lie over each other counts their coverage twice where
    // they cover pixels in part (as on a line drawn there and back again, or along steps much
    // shorter than the line is thick). Corners along one line stroke as the segment between the
    // two farthest apart; corners that hardly turn are left out.
    if (piece.size() > 2 && alongOneLine()) keepEnds();
    if (strokeConvex(target, box, ox, oy, halfWidth)) return;
    if (dropTinySteps()) {
      if (piece.size() > 2 && alongOneLine()) keepEnds();
      if (strokeConvex(target, box, ox, oy, halfWidth)) return;
    }
    const bool closed =
        piece.size() >= 4 && piece[0].x == piece.back().x && piece[0].y == piece.back().y;
    // Anything else goes to the stroker, in pieces that keep its outline within the limits.
    for (size_t first = 0; first + 1 < piece.size(); first += kMaxStrokePiece - 1) {
      const size_t count = std::min<size_t>(kMaxStrokePiece, piece.size() - first);
      const bool whole = first == 0 && count == piece.size();
      FT_Stroker_BeginSubPath(stroker, &piece[first], !(whole && closed));
      for (size_t i = 1; i < count; ++i) FT_Stroker_LineTo(stroker, &piece[first + i]);
      FT_Stroker_EndSubPath(stroker);
      FT_UInt np = 0, nc = 0;
      FT_Stroker_GetCounts(stroker, &np, &nc);
      makeRoom(target, box, false, ox, oy, int(np), int(nc));
      exportStroke();
    }
  }

  // The stroke of the polyline in piece when it is a segment or a closed convex polygon: the
  // polygon grown by the half width, less the polygon shrunk by it. False (nothing drawn) when
  // it is neither.
  bool strokeConvex(BitmapData& target, const PixelBox& box, int ox, int oy, double halfWidth) {
    const bool closed =
        piece.size() >= 4 && piece[0].x == piece.back().x && piece[0].y == piece.back().y;
    if (piece.size() != 2 && !closed) return false;
    corners.clear();
    for (size_t i = 0; i + (closed ? 1 : 0) < piece.size(); ++i) {
      corners.push_back({piece[i].x / 64.0, piece[i].y / 64.0});
    }
    if (!convexOutline(corners)) return false;
    convexStroke(halfWidth);
    if (ring.size() + hole.size() > size_t(kMaxOutlinePoints)) {
      // Too many corners for one outline: the ring less the hole, filled in pieces.
      flush(target, box, false, ox, oy);
      std::vector<Point> pts(ring);
      std::vector<Run> runs{{0, uint32_t(ring.size())}};
      if (hole.size() >= 3) {
        runs.push_back({uint32_t(pts.size()), uint32_t(hole.size())});
        pts.insert(pts.end(), hole.begin(), hole.end());
      }
      fillPiece(target, box, ox, oy, pts, runs);
      return true;
    }
    makeRoom(target, box, false, ox, oy, int(ring.size() + hole.size()), 2);
    emitContour(ring, strokesPositive);
    if (hole.size() >= 3) emitContour(hole, !strokesPositive);
    return true;
  }

  // Whether every corner of piece lies on the line through its first two.
  bool alongOneLine() const {
    const FT_Vector& a = piece[0];
    const FT_Pos dx = piece[1].x - a.x, dy = piece[1].y - a.y;
    return std::all_of(piece.begin() + 2, piece.end(),
                       [&](const FT_Vector& p) { return (p.x - a.x) * dy == (p.y - a.y) * dx; });
  }
  // Keeps of piece (along one line) the two corners farthest apart, in the order they come.
  void keepEnds() {
    const FT_Vector a = piece[0];
    const FT_Pos dx = piece[1].x - a.x, dy = piece[1].y - a.y;
    size_t lo = 0, hi = 0;
    FT_Pos tLo = 0, tHi = 0;
    for (size_t i = 1; i < piece.size(); ++i) {
      const FT_Pos t = (piece[i].x - a.x) * dx + (piece[i].y - a.y) * dy;
      if (t < tLo) tLo = t, lo = i;
      if (t > tHi) tHi = t, hi = i;
    }
    const FT_Vector first = piece[std::min(lo, hi)], last = piece[std::max(lo, hi)];
    piece.assign({first, last});
  }

  // Leaves out of piece the corners that lie within a 64th of a pixel of the segment between
  // the corners kept either side of them (and between its ends), looking at most kMaxLeftOut
  // corners on; true when it left any out.
  bool dropTinySteps() {
    const size_t n = piece.size();
    if (n < 3) return false;
    kept.clear();
    kept.push_back(piece[0]);
    for (size_t anchor = 0; anchor + 1 < n;) {
      size_t end = anchor + 1;
      for (size_t j = anchor + 2; j < n && j - anchor <= kMaxLeftOut && nearChord(anchor, j); ++j) {
        end = j;
      }
      kept.push_back(piece[end]);
      anchor = end;
    }
    if (kept.size() == n) return false;
    piece.swap(kept);
    return true;
  }
  // Whether the corners of piece between a and b lie within a 64th of a pixel of the segment
  // from a to b, and between its ends.
  bool nearChord(size_t a, size_t b) const {
    const double dx = double(piece[b].x - piece[a].x), dy = double(piece[b].y - piece[a].y);
    const double length2 = dx * dx + dy * dy;
    for (size_t m = a + 1; m < b; ++m) {
      const double qx = double(piece[m].x - piece[a].x), qy = double(piece[m].y - piece[a].y);
      const double along = qx * dx + qy * dy, across = qx * dy - qy * dx;
      if (along < 0 || along > length2 || across * across > length2) return false;
    }
    return true;
  }

  // Whether the closed polygon (or, of two corners, the segment) is convex; when it is, its
  // corners are left turning the positive way, with corners on straight sides dropped.
  static bool convexOutline(std::vector<Point>& c) {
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

  // The stroke of the convex polygon or segment in corners (turning the positive way): ring, the
  // polygon grown by the half width with round corners, less hole, the polygon shrunk by it
  // (fewer than three corners when nothing is left).
  void convexStroke(double halfWidth) {
    const size_t n = corners.size();
    ring.clear();
    for (size_t i = 0; i < n; ++i) {
      const Point& a = corners[(i + n - 1) % n];
      const Point& b = corners[i];
      const Point& d = corners[(i + 1) % n];
      // Outward normals of the sides into and out of b, as angles; the arc turns from one to
      // the other the positive way.
      const double in = std::atan2(-(b.x - a.x), b.y - a.y);
      double out = std::atan2(-(d.x - b.x), d.y - b.y);
      while (out < in) out += 2 * std::numbers::pi;
      arcPoints(b, halfWidth, in, out - in);
    }
    // The inside: each side moved in by the half width, as half-planes cutting the polygon.
    hole.clear();
    if (n < 3) return;
    hole.assign(corners.begin(), corners.end());
    for (size_t i = 0; i < n && hole.size() >= 3; ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % n];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      // The inward normal (to the left of the side).
      const double mx = -(b.y - a.y) / len, my = (b.x - a.x) / len;
      auto depth = [&](const Point& p) { return (p.x - a.x) * mx + (p.y - a.y) * my - halfWidth; };
      clipTmp.clear();
      for (size_t k = 0; k < hole.size(); ++k) {
        const Point& p = hole[(k + hole.size() - 1) % hole.size()];
        const Point& q = hole[k];
        const double dp = depth(p), dq = depth(q);
        if ((dp >= 0) != (dq >= 0)) {
          const double t = dp / (dp - dq);
          clipTmp.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
        if (dq >= 0) clipTmp.push_back(q);
      }
      hole.swap(clipTmp);
    }
  }

  // Chords along the arc of radius r about c from angle a0 through the angle sweep, within the
  // tolerance, onto ring; their inner corners pushed out so they cut as much as they add.
  void arcPoints(const Point& c, double r, double a0, double sweep) {
    const int k = sweep <= 0 ? 0 : arcChords(r, sweep);
    const double step = k > 0 ? sweep / k : 0;
    const double R = r / (1 - step * step / 12);
    for (int j = 0; j <= k; ++j) {
      const double a = a0 + step * j;
      const double rr = j == 0 || j == k ? r : R;
      ring.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
  }

  // Adds count points of the list from first as a contour of the outline, in order.
  void emitContour(const std::vector<Point>& list, uint32_t first, uint32_t count) {
    outline.reserve(int(count), 1);
    for (uint32_t i = 0; i < count; ++i) {
      outline.add(fixed(list[first + i].x), fixed(list[first + i].y));
    }
    outline.close();
  }

  // Adds the polygon as a contour of the outline, in its order or reversed.
  void emitContour(const std::vector<Point>& poly, bool forward) {
    const int n = int(poly.size());
    outline.reserve(n, 1);
    for (int i = 0; i < n; ++i) {
      const Point& p = poly[size_t(forward ? i : n - 1 - i)];
      outline.add(fixed(p.x), fixed(p.y));
    }
    outline.close();
  }

  void addTileRun(const Point* p, uint32_t n, double ox, double oy) {
    tileRuns.push_back({uint32_t(tilePoints.size()), n});
    for (uint32_t i = 0; i < n; ++i) tilePoints.push_back({p[i].x - ox, p[i].y - oy});
  }
  // Adds a stroked polyline, cut to the box; pieces inside stay joined.
  void addTileStroke(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
    bool allInside = true;
    for (uint32_t i = 0; i < n && allInside; ++i) allInside = cut.contains(p[i]);
    if (allInside) {
      addTileRun(p, n, ox, oy);
      return;
    }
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
        tileRuns.push_back({uint32_t(tilePoints.size()), 1});
        tilePoints.push_back({a.x - ox, a.y - oy});
      }
      tilePoints.push_back({b.x - ox, b.y - oy});
      ++tileRuns.back().count;
      open = b.x == origB.x && b.y == origB.y;
    }
  }

  // Adds a filled polygon, cut to the box.
  void addTileFill(const Point* p, uint32_t n, const Box& cut, double ox, double oy) {
    bool allInside = true;
    for (uint32_t i = 0; i < n && allInside; ++i) allInside = cut.contains(p[i]);
    if (allInside) {
      addTileRun(p, n, ox, oy);
      return;
    }
    clipPolygon(p, n, cut, clipped, clipTmp);
    if (clipped.size() >= 3) addTileRun(clipped.data(), uint32_t(clipped.size()), ox, oy);
  }

  // Adds a circle of radius kFlatRadius or more: where it crosses the box, it lies within a tiny
  // part of a pixel of its tangent at the point nearest the box's middle. Its fill is the part
  // of the box on the centre's side of that tangent, its outline the tangent.
  void addFlatCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy) {
    const Point middle{(cut.x0 + cut.x1) * 0.5, (cut.y0 + cut.y1) * 0.5};
    const double rho = std::hypot(cut.x1 - cut.x0, cut.y1 - cut.y0) * 0.5;
    const double beyond = beyondCircle(middle, {c.cx, c.cy}, c.r);
    const Point box[4] = {{cut.x0, cut.y0}, {cut.x1, cut.y0}, {cut.x1, cut.y1}, {cut.x0, cut.y1}};
    if (!(std::fabs(beyond) < rho)) {
      if (fill && beyond < 0) addTileRun(box, 4, ox, oy);  // the box lies inside the circle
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
      addTileStroke(ends, 2, cut, ox, oy);
      return;
    }
    // The box cut by the tangent, on the centre's side.
    arc.clear();
    auto past = [&](const Point& p) { return (p.x - q.x) * ux + (p.y - q.y) * uy; };
    for (int i = 0; i < 4; ++i) {
      const Point& a = box[(i + 3) % 4];
      const Point& b = box[i];
      const double pa = past(a), pb = past(b);
      if ((pa <= 0) != (pb <= 0)) {
        const double t = pa / (pa - pb);
        arc.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
      if (pb <= 0) arc.push_back(b);
    }
    if (arc.size() >= 3) addTileRun(arc.data(), uint32_t(arc.size()), ox, oy);
  }

  // Adds a circle. One that reaches beyond the cut box is replaced near the box by chords of
  // the arc that matters there, so that no far coordinate reaches the rasteriser.
  void addTileCircle(const Circle& c, bool fill, const Box& cut, double ox, double oy) {
    const double r = c.r;
    if (c.cx - r >= cut.x0 && c.cx + r <= cut.x1 && c.cy - r >= cut.y0 && c.cy + r <= cut.y1) {
      tileCircles.push_back({c.cx - ox, c.cy - oy, r});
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
        const Point box[4] = {
            {cut.x0, cut.y0}, {cut.x1, cut.y0}, {cut.x1, cut.y1}, {cut.x0, cut.y1}};
        addTileRun(box, 4, ox, oy);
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
    arc.clear();
    for (int i = 0; i <= n; ++i) {
      const double t = whole ? 2 * pi * i / n : theta0 - half + 2 * half * i / n;
      arc.push_back({c.cx + r * std::cos(t), c.cy + r * std::sin(t)});
    }
    if (fill) {
      if (!whole) arc.push_back({c.cx, c.cy});  // a sector: its straight sides miss the box
      addTileFill(arc.data(), uint32_t(arc.size()), cut, ox, oy);
    } else {
      addTileStroke(arc.data(), uint32_t(arc.size()), cut, ox, oy);
    }
  }
};
Graphics::Graphics() : scratch_(std::make_unique<Scratch>()) {}
Graphics::~Graphics() = default;

void Graphics::clear() {
  layers_.clear();
  figures_.clear();
  vertices_.clear();
  penX_ = penY_ = 0;
  lineOn_ = false;
  fillLayer_ = lineLayer_ = fillFigure_ = lineFigure_ = -1;
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  lineLayer_ = -1;
  lineFigure_ = -1;
  lineOn_ = !std::isnan(thickness);
  line_.fill = false;
  line_.color = color & 0xFFFFFFu;
  line_.alpha = alpha;
  line_.thickness = std::clamp(thickness, 0.0, 255.0);
}

void Graphics::beginFill(uint32_t color, double alpha) {
  if (fillLayer_ >= 0) endFill();
  layers_.push_back({true, color & 0xFFFFFFu, alpha, 0});
  fillLayer_ = int(layers_.size()) - 1;
  fillFigure_ = -1;
  // Lines drawn from here on lie over this fill.
  lineLayer_ = -1;
  lineFigure_ = -1;
}

void Graphics::endFill() {
  fillLayer_ = -1;
  fillFigure_ = -1;
}

int Graphics::currentLineLayer() {
  if (lineLayer_ < 0) {
    layers_.push_back(line_);
    lineLayer_ = int(layers_.size()) - 1;
  }
  return lineLayer_;
}

int Graphics::newFigure(int layer, bool circle) {
  Figure f;
  f.layer = layer;
  f.circle = circle;
  figures_.push_back(f);
  return int(figures_.size()) - 1;
}

void Graphics::extend(int& figure, int layer, double x, double y) {
  if (figure < 0) {
    figure = newFigure(layer, false);
    vertices_.push_back({figure, penX_, penY_});
  }
  vertices_.push_back({figure, x, y});
}

void Graphics::moveTo(double x, double y) {
  penX_ = x;
  penY_ = y;
  fillFigure_ = -1;
  lineFigure_ = -1;
}

void Graphics::lineTo(double x, double y) {
  if (fillLayer_ >= 0) extend(fillFigure_, fillLayer_, x, y);
  if (lineOn_) extend(lineFigure_, currentLineLayer(), x, y);
  penX_ = x;
  penY_ = y;
}

void Graphics::drawCircle(double x, double y, double radius) {
  auto add = [&](int layer) {
    Figure& f = figures_[size_t(newFigure(layer, true))];
    f.cx = x;
    f.cy = y;
    f.radius = radius;
  };
  if (fillLayer_ >= 0) add(fillLayer_);
  if (lineOn_) add(currentLineLayer());
  fillFigure_ = -1;
  lineFigure_ = -1;
  penX_ = x + radius;
  penY_ = y;
}

bool Graphics::Scratch::gather(const Graphics& g, size_t li, const Matrix& m) {
  points.clear();
  runs.clear();
  circles.clear();
  const bool fill = g.layers_[li].fill;
  // A circle stays a circle under translation, uniform scaling, rotation and reflection.
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  const bool similar = (m.a == m.d && m.b == -m.c) || (m.a == -m.d && m.b == m.c);
  bool finite = true;
  for (size_t fi = 0; fi < g.figures_.size() && finite; ++fi) {
    const Figure& f = g.figures_[fi];
    if (f.layer != int(li)) continue;
    if (!f.circle) {
      const uint32_t first = order[fi], count = order[fi + 1] - order[fi];
      if (count < 2 || (fill && count < 3)) continue;
      runs.push_back({uint32_t(points.size()), count});
      for (uint32_t i = 0; i < count; ++i) {
        const Point& p = sorted[first + i];
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        points.push_back(p);
      }
      continue;
    }
    const double r = std::fabs(f.radius);
    if (!std::isfinite(f.cx) || !std::isfinite(f.cy) || !std::isfinite(r)) return false;
    if (similar) {
      const Point c = m.transformPoint({f.cx, f.cy});
      circles.push_back({c.x, c.y, r * sx});
      finite = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(r * sx);
      continue;
    }
    // Skewed or stretched: an ellipse, drawn as the chords of the circle, transformed.
    const int n = arcSegments(r * std::max(sx, sy), 2 * std::numbers::pi);
    runs.push_back({uint32_t(points.size()), uint32_t(n + 1)});
    for (int i = 0; i <= n; ++i) {
      const double t = 2 * std::numbers::pi * (i % n) / n;
      const Point p = m.transformPoint({f.cx + r * std::cos(t), f.cy + r * std::sin(t)});
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      points.push_back(p);
    }
  }
  return finite;
}

void Graphics::renderTo(BitmapData& target, const Matrix& m,
                        const ColorTransform* colorTransform) const {
  if (target.disposed() || layers_.empty()) return;
  Scratch& s = *scratch_;
  const int W = target.width(), H = target.height();

  // The vertices of each figure in order, figure by figure (a counting sort: fills and lines
  // drawn together interleave their vertices), in target pixels.
  s.sorted.resize(vertices_.size());
  if (figures_.size() == 1) {
    // Most shapes have one figure: its vertices are in order already.
    s.order.resize(2);
    s.order[0] = 0;
    s.order[1] = uint32_t(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
      s.sorted[i] = m.transformPoint({vertices_[i].x, vertices_[i].y});
    }
  } else {
    s.order.assign(figures_.size() + 1, 0);
    for (const Vertex& v : vertices_) ++s.order[size_t(v.figure) + 1];
    for (size_t i = 1; i < s.order.size(); ++i) s.order[i] += s.order[i - 1];
    s.next.assign(s.order.begin(), s.order.end() - 1);
    for (const Vertex& v : vertices_) {
      s.sorted[s.next[size_t(v.figure)]++] = m.transformPoint({v.x, v.y});
    }
  }

  for (size_t li = 0; li < layers_.size(); ++li) {
    const Layer& layer = layers_[li];
    // Colour and alpha through the colour transform.
    uint32_t rgb = layer.color;
    double alpha = std::isnan(layer.alpha) ? 0 : std::clamp(layer.alpha, 0.0, 1.0);
    if (colorTransform) {
      const ColorTransform& ct = *colorTransform;
      auto channel = [](uint32_t v, double mul, double off) -> uint32_t {
        const double r = double(v) * mul + off;
        if (!(r > 0)) return 0;
        return r >= 255 ? 255 : uint32_t(r);
      };
      rgb = (channel((rgb >> 16) & 0xFF, ct.redMultiplier, ct.redOffset) << 16) |
            (channel((rgb >> 8) & 0xFF, ct.greenMultiplier, ct.greenOffset) << 8) |
            channel(rgb & 0xFF, ct.blueMultiplier, ct.blueOffset);
      alpha = alpha * ct.alphaMultiplier + ct.alphaOffset / 255.0;
      alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    }
    auto source = [&](int c) { return (uint32_t(alpha * c + 0.5) << 24) | rgb; };
    if ((source(255) >> 24) == 0) continue;

    // A figure that is not finite drops the layer.
    if (!s.gather(*this, li, m) || (s.runs.empty() && s.circles.empty())) continue;
    const double halfWidth = layer.fill ? 0 : std::max(layer.thickness, 1.0) * 0.5;
    const double reach = halfWidth + 1;  // how far coverage can spread beyond the path

    // The bounding box of the layer on the target.
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (const Point& p : s.points) {
      bx0 = std::min(bx0, p.x);
      by0 = std::min(by0, p.y);
      bx1 = std::max(bx1, p.x);
      by1 = std::max(by1, p.y);
    }
    for (const Circle& c : s.circles) {
      bx0 = std::min(bx0, c.cx - c.r);
      by0 = std::min(by0, c.cy - c.r);
      bx1 = std::max(bx1, c.cx + c.r);
      by1 = std::max(by1, c.cy + c.r);
    }
    const double fx0 = std::max(0.0, std::floor(bx0 - reach));
    const double fy0 = std::max(0.0, std::floor(by0 - reach));
    const double fx1 = std::min(double(W), std::ceil(bx1 + reach));
    const double fy1 = std::min(double(H), std::ceil(by1 + reach));
    if (!(fx0 < fx1 && fy0 < fy1)) continue;
    const PixelBox box{int(fx0), int(fy0), int(fx1), int(fy1)};

    // A filled rectangle along the axes with its corners on whole pixels covers whole pixels
    // fully and nothing beside them: no outline is needed.
    if (layer.fill && s.circles.empty() && s.runs.size() == 1) {
      double rx0, ry0, rx1, ry1;
      if (pixelRectangle(&s.points[s.runs[0].first], s.runs[0].count, rx0, ry0, rx1, ry1)) {
        const PixelBox rect{int(std::max(rx0, fx0)), int(std::max(ry0, fy0)),
                            int(std::min(rx1, fx1)), int(std::min(ry1, fy1))};
        // Whole pixels take the colour at full coverage alone.
        if (!(s.sourcesValid && s.sourcesAlpha == alpha && s.sourcesRgb == rgb)) {
          s.sources[255] = source(255);
          s.sourcesValid = false;
        }
        blendShape(target, rect, {}, s.sources);
        continue;
      }
    }

    // The source pixel for each coverage: the colour with alpha x coverage, kept while the
    // colour and alpha stay the same from one render to the next.
    if (!s.sourcesValid || s.sourcesAlpha != alpha || s.sourcesRgb != rgb) {
      for (int c = 0; c < 256; ++c) s.sources[c] = source(c);
      s.sourcesValid = true;
      s.sourcesAlpha = alpha;
      s.sourcesRgb = rgb;
    }

    if (!layer.fill) {
      FT_Stroker_Set(s.stroker, fixed(halfWidth), FT_STROKER_LINECAP_ROUND,
                     FT_STROKER_LINEJOIN_ROUND, 0);
    }

    // Tile by tile, with the path cut near the tile and moved to the tile's corner.
    for (int ty = box.y0; ty < box.y1; ty += kTile) {
      for (int tx = box.x0; tx < box.x1; tx += kTile) {
        const PixelBox tile{tx, ty, std::min(tx + kTile, box.x1), std::min(ty + kTile, box.y1)};
        const Box cut{tx - kCutMargin, ty - kCutMargin, tile.x1 + kCutMargin, tile.y1 + kCutMargin};
        s.tilePoints.clear();
        s.tileRuns.clear();
        s.tileCircles.clear();
        for (const Run& run : s.runs) {
          if (layer.fill) {
            s.addTileFill(&s.points[run.first], run.count, cut, tx, ty);
          } else {
            s.addTileStroke(&s.points[run.first], run.count, cut, tx, ty);
          }
        }
        for (const Circle& c : s.circles) s.addTileCircle(c, layer.fill, cut, tx, ty);

        s.outline.clear();
        if (layer.fill && s.fillsInPieces()) {
          s.fillInPieces(target, tile, tx, ty);
        } else if (layer.fill) {
          for (const Run& run : s.tileRuns) {
            s.makeRoom(target, tile, true, tx, ty, int(run.count), 1);
            s.emitContour(s.tilePoints, run.first, run.count);
          }
          for (const Circle& c : s.tileCircles) {
            s.makeRoom(target, tile, true, tx, ty, kMaxArcSegments, 1);
            s.outline.addCircle(c.cx, c.cy, c.r, true);
          }
        } else {
          for (const Run& run : s.tileRuns) {
            s.strokeRun(target, tile, tx, ty, halfWidth, &s.tilePoints[run.first], run.count);
          }
          for (const Circle& c : s.tileCircles) {
            // A ring: the circle grown by the half width, less the circle shrunk by it.
            s.makeRoom(target, tile, false, tx, ty, 2 * kMaxArcSegments, 2);
            s.outline.addCircle(c.cx, c.cy, c.r + halfWidth, s.strokesPositive);
            if (c.r > halfWidth) {
              s.outline.addCircle(c.cx, c.cy, c.r - halfWidth, !s.strokesPositive);
            }
          }
        }
        s.flush(target, tile, layer.fill, tx, ty);
      }
    }
  }
}

void Graphics::frameDone() {
  scratch_->reuse.frameDone();
}

size_t Graphics::keptBytes() const {
  return scratch_->reuse.bytes();
}

void setShapeThreads(int threads) {
  std::lock_guard lock(bandPoolMutex());
  requestedThreads = std::max(threads, 0);
}

void Shape::renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                     bool) const {
  graphics.renderTo(target, matrix, colorTransform);
}

}  // namespace platform
