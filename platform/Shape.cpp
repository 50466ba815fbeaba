#include "platform/Shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/raster/Arc.h"
#include "platform/raster/BlendShape.h"
#include "platform/raster/Clip.h"
#include "platform/raster/Coverage.h"
#include "platform/raster/FixedPoint.h"
#include "platform/raster/OutlineBuffer.h"
#include "platform/raster/OutlineStrips.h"
#include "platform/raster/SpanReuse.h"

namespace platform {

using namespace raster;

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

struct Circle {
  double cx, cy, r;
};

// A run of points in a point list.
struct Run {
  uint32_t first, count;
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
  // cell, from one end to the other, for every band of rows the edge reaches: a band holds its
  // full rows, or fewer where the rows hold more cells than its buffer (the estimate spreads the
  // cells evenly over the rows), down to a single row. Many long edges crossing one another cost
  // most.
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
    const double bandRows =
        std::clamp(kRasterBandCells / (cells / (bottom - top + 1)), 1.0, double(kRasterBandRows));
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

  // Adds a filled polygon, cut to the box, which lies far outside the part of the target being
  // drawn: the edges the cut adds along it cover nothing there.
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

void Shape::renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                     bool) const {
  graphics.renderTo(target, matrix, colorTransform);
}

}  // namespace platform
