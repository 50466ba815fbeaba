/*
 * Estimates the cells the rasteriser would walk for a path and, when that is too many or a polygon
 * has too many points, fills the path by halving the tile recursively. fill turns circles into
 * chord polygons. fillOrHalve then cuts the polygons to each half and hands a piece to the sink
 * once it fits. A lone pixel that still doesn't fit is blended directly from its clipped area. The
 * buffers are members kept between calls.
 */
#include "platform/raster/FillPieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/raster/Arc.h"
#include "platform/raster/Clip.h"
#include "platform/raster/OutlineStrips.h"

namespace platform::raster {

double rasterWork(const Path& path) {
  const std::vector<Point>& pts = path.points;
  double cells = 0, cellRows = 0, top = INFINITY, bottom = -INFINITY;
  for (const Run& r : path.runs) {
    for (uint32_t i = 0; i < r.count; ++i) {
      const Point& a = pts[r.first + i];
      const Point& b = pts[r.first + (i + 1 == r.count ? 0 : i + 1)];
      // Each edge costs its columns plus its rows, walked once per band it reaches: for example,
      // (0,0) to (3,4) gives rows = 5 and edge = 8.
      const double rows = std::fabs(b.y - a.y) + 1, edge = std::fabs(b.x - a.x) + rows;
      cells += edge;
      cellRows += edge * rows;
      top = std::min(top, a.y);
      bottom = std::max(bottom, a.y);
    }
  }
  // The mean cells per row over the path's height decide how many rows fit one band, clamped to
  // between one row and kRasterBandRows.
  const double bandRows =
      std::clamp(kRasterBandCells / (cells / (bottom - top + 1)), 1.0, double(kRasterBandRows));
  return cells + cellRows / bandRows;
}

bool FillPieces::needed(const Path& path) {
  return std::any_of(path.runs.begin(), path.runs.end(),
                     [](const Run& r) { return r.count > uint32_t(kMaxOutlinePoints); }) ||
         rasterWork(path) > kPieceWork;
}

void FillPieces::fill(const Path& path, OutlineSink& sink, const OutlineTarget& to,
                      const PixelBox& tile) {
  whole_.points.assign(path.points.begin(), path.points.end());
  whole_.runs.assign(path.runs.begin(), path.runs.end());
  whole_.circles.clear();
  for (const Circle& c : path.circles) {
    // Rounded up to a multiple of four, so 10 chords become 12, and the vertices, at odd multiples
    // of half a step, map onto themselves under a quarter turn.
    const int n = (arcSegments(c.r, 2 * std::numbers::pi) + 3) / 4 * 4;
    const double half = std::numbers::pi / n;
    // Pushes the vertices just outside the circle, so the chords' midpoints, at R cos(half), fall
    // just inside it.
    const double R = c.r / (1 - half * half / 3);
    whole_.runs.push_back({uint32_t(whole_.points.size()), uint32_t(n)});
    for (int i = 0; i < n; ++i) {
      const double a = half * (2 * i + 1);
      whole_.points.push_back({c.cx + R * std::cos(a), c.cy + R * std::sin(a)});
    }
  }
  fillOrHalve(whole_, sink, to, tile, 0);
}

void FillPieces::fillOrHalve(const Path& path, OutlineSink& sink, const OutlineTarget& to,
                             const PixelBox& piece, size_t depth) {
  // Only what the piece gives the pixels drawn: none when it lies wholly outside them.
  const OutlineTarget drawn{to.target, piece.intersected(to.box), to.ox, to.oy};
  if (drawn.box.empty()) return;
  size_t total = 0;
  for (const Run& r : path.runs) total += r.count;
  if (total == 0) return;
  const int rows = piece.y1 - piece.y0, columns = piece.x1 - piece.x0;
  // A single row is drawn whole whatever its cost, as long as its points fit one outline;
  // otherwise it is halved by columns below.
  if (total <= size_t(kMaxOutlinePoints) && (rows == 1 || rasterWork(path) <= kPieceWork)) {
    for (const Run& run : path.runs) {
      sink.makeRoom(drawn, true, int(run.count), 1);
      sink.addContour(path.points, run.first, run.count);
    }
    sink.flush(drawn, true);
    return;
  }
  if (rows == 1 && columns == 1) {
    fillPixel(path, sink, drawn);
    return;
  }
  // Two halves, of the rows or else of the columns, each with the polygons cut to it.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  PixelBox halves[2] = {piece, piece};
  Box cuts[2] = {{-kInf, -kInf, kInf, kInf}, {-kInf, -kInf, kInf, kInf}};
  if (rows > 1) {
    const int middle = piece.y0 + rows / 2;
    halves[0].y1 = halves[1].y0 = middle;
    // The cuts are in path coordinates, so the origin is subtracted. The other sides stay
    // infinite, so only the middle line clips. For example, rows = 5 from y0 = 10 gives rows 10–11
    // and 12–14.
    cuts[0].y1 = cuts[1].y0 = middle - to.oy;
  } else {
    const int middle = piece.x0 + columns / 2;
    halves[0].x1 = halves[1].x0 = middle;
    cuts[0].x1 = cuts[1].x0 = middle - to.ox;
  }
  // One buffer per depth: a deque keeps references to existing elements valid as it grows, and
  // path may itself be halves_[depth - 1].
  if (halves_.size() <= depth) halves_.resize(depth + 1);
  Path& cut = halves_[depth];
  for (int h = 0; h < 2; ++h) {
    if (halves[h].intersected(to.box).empty()) continue;
    cut.clear();
    for (const Run& run : path.runs) {
      clipPolygon(path.at(run), run.count, cuts[h], clipped_, clipTmp_);
      // Fewer than three points enclose no area.
      if (clipped_.size() < 3) continue;
      cut.addRun(clipped_.data(), uint32_t(clipped_.size()));
    }
    fillOrHalve(cut, sink, to, halves[h], depth + 1);
  }
}

// One pixel whose polygons still hold too many points: its coverage as the rasteriser works it
// out, from the area of the polygons cut to the pixel, folded even-odd.
void FillPieces::fillPixel(const Path& path, OutlineSink& sink, const OutlineTarget& to) {
  const PixelBox& pixel = to.box;
  const Box box{double(pixel.x0 - to.ox), double(pixel.y0 - to.oy), double(pixel.x1 - to.ox),
                double(pixel.y1 - to.oy)};
  double area = 0;
  for (const Run& run : path.runs) {
    clipPolygon(path.at(run), run.count, box, clipped_, clipTmp_);
    for (size_t i = 0; i < clipped_.size(); ++i) {
      const Point& a = clipped_[i];
      const Point& b = clipped_[(i + 1) % clipped_.size()];
      // Shoelace terms are taken relative to the pixel's corner, which keeps the products small;
      // the signed sum over all runs is twice the area.
      area += (a.x - box.x0) * (b.y - box.y0) - (b.x - box.x0) * (a.y - box.y0);
    }
  }
  // Folding modulo 512 gives even-odd coverage: area 1.5 gives 384, folded to 128, and area 2,
  // covered twice, gives 0.
  int coverage = int(std::floor(std::fabs(area) / 2 * 256)) & 511;
  if (coverage > 256) coverage = 512 - coverage;
  if (coverage == 0) return;
  BitmapData& target = to.target;
  target.markDirty(pixel);
  uint32_t& d = target.pixels()[size_t(pixel.y0) * size_t(target.width()) + size_t(pixel.x0)];
  // Full coverage, 256, is read from sources[255].
  d = BitmapData::blend(d, sink.sources[std::min(coverage, 255)], !target.transparent());
}

}  // namespace platform::raster
