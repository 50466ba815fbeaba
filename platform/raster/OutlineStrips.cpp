#include "platform/raster/OutlineStrips.h"

#include <algorithm>
#include <cstdlib>

namespace platform::raster {

namespace {

// The cells a band of this many rows holds before the rasteriser starts it again.
inline int64_t bandCells(int rows) {
  return kRasterBandCells - rows / 3;
}
// Outlines shorter than this are drawn whole: they fit a band, and their cells the buffer.
constexpr int kMinRows = 48;
// Outlines with more points are drawn whole: a strip's points are counted in a short.
constexpr int kMaxPoints = 16000;

// The rows an edge from height a to height b (26.6) covers with some height, first to last; an
// edge along a row covers none, and is counted in its own.
inline void rowsOf(FT_Pos a, FT_Pos b, FT_Pos& first, FT_Pos& last) {
  const FT_Pos lo = std::min(a, b), hi = std::max(a, b);
  first = lo >> 6;
  last = lo == hi ? first : ((hi + 63) >> 6) - 1;
}

}  // namespace

int OutlineStrips::split(const FT_Outline& o, int y0, int y1) {
  const int h = y1 - y0;
  if (h < kMinRows || o.n_points > kMaxPoints || o.n_points <= 0) return 0;
  // The rasteriser's bands for these rows.
  const int bands = (h + kRasterBandRows - 1) / kRasterBandRows;
  const int bandRows = (h + bands - 1) / bands;
  // A first estimate, over the points in turn (each contour joined to the next): the cells the
  // edges pass through in each band, all counted in the band where an edge starts, and the rows
  // of vertical edges. When every band's cells fit, the rasteriser starts none again; and
  // cutting vertical edges pays only for long ones.
  bandTotals_.assign(size_t(bands), 0);
  const uint64_t perBand = (uint64_t(1) << 32) / uint64_t(bandRows) + 1;  // row * perBand >> 32
  int64_t verticalRows = 0;
  for (int i = 1; i < o.n_points; ++i) {
    const FT_Vector& a = o.points[i - 1];
    const FT_Vector& b = o.points[i];
    const FT_Pos rows = std::labs((a.y >> 6) - (b.y >> 6));
    const auto row = uint64_t(std::clamp<FT_Pos>((a.y >> 6) - y0, 0, h - 1));
    bandTotals_[size_t(row * perBand >> 32)] += std::labs((a.x >> 6) - (b.x >> 6)) + rows;
    verticalRows += a.x == b.x ? rows : 0;
  }
  const int64_t worthCutting = o.n_points / 2 + 64;  // rows of vertical edges walked again
  const bool overflows = std::any_of(bandTotals_.begin(), bandTotals_.end(),
                                     [&](int64_t c) { return c > bandCells(bandRows); });
  if (!overflows && (bands == 1 || verticalRows < worthCutting)) return 0;
  // The cells each row holds, estimated from the edges, each spread evenly over the rows it
  // covers; in 16ths of a cell, as differences from row to row.
  rowCells_.assign(size_t(h) + 1, 0);
  int64_t verticalSaved = 0;  // rows of vertical edges that cross the rasteriser's bands
  for (int c = 0, first = 0; c < o.n_contours; ++c) {
    const int end = o.contours[c];
    const FT_Vector* p = o.points + first;
    const int n = end - first + 1;
    first = end + 1;
    for (int i = 0; i < n; ++i) {
      const FT_Vector& a = p[i];
      const FT_Vector& b = p[i + 1 == n ? 0 : i + 1];
      FT_Pos r0, r1;
      rowsOf(a.y, b.y, r0, r1);
      if (r1 < y0 || r0 >= y1) continue;
      const FT_Pos rows = r1 - r0 + 1;
      // An edge passes from cell to cell once for every column and row it crosses; one along a
      // row is not walked: it ends in one cell.
      const int64_t cells = 16 * (a.y == b.y ? 1
                                             : std::labs((a.x >> 6) - (b.x >> 6)) +
                                                   std::labs((a.y >> 6) - (b.y >> 6)));
      const int64_t perRow = rows <= 2 ? cells : cells / rows;
      const FT_Pos from = std::max<FT_Pos>(r0, y0) - y0;
      const FT_Pos to = rows <= 2 ? from + 1 : std::min<FT_Pos>(r1 + 1, y1) - y0;
      rowCells_[size_t(from)] += perRow;
      rowCells_[size_t(to)] -= perRow;
      if (a.x == b.x && r0 != r1 &&
          (std::max<FT_Pos>(r0, y0) - y0) / bandRows !=
              (std::min<FT_Pos>(r1, y1 - 1) - y0) / bandRows) {
        verticalSaved += rows;
      }
    }
  }
  // From differences to the cells of all rows above each row.
  int64_t run = 0, above = 0;
  for (int r = 0; r < h; ++r) {
    run += rowCells_[size_t(r)];
    rowCells_[size_t(r)] = above / 16;
    above += run;
  }
  rowCells_[size_t(h)] = above / 16;

  tops_.clear();
  bool halved = false;
  for (int t = 0; t < h; t += bandRows) halved |= planStrips(t, std::min(h, t + bandRows));
  if (!halved && verticalSaved < worthCutting) return 0;
  for (int& t : tops_) t += y0;
  tops_.push_back(y1);
  cutStrips(o);
  return count();
}

// Adds the band [t, b) (rows from y0) to tops_, halved while its cells do not fit.
bool OutlineStrips::planStrips(int t, int b) {
  const int rows = b - t;
  if (rows < 2 || rowCells_[size_t(b)] - rowCells_[size_t(t)] <= bandCells(rows)) {
    tops_.push_back(t);
    return false;
  }
  const int mid = t + rows / 2;
  planStrips(t, mid);
  planStrips(mid, b);
  return true;
}

void OutlineStrips::cut(const FT_Outline& o, const std::vector<int>& tops) {
  tops_ = tops;
  cutStrips(o);
}

void OutlineStrips::cutStrips(const FT_Outline& o) {
  const int count = this->count();
  const int y0 = tops_.front(), y1 = tops_.back();
  stripOfRow_.resize(size_t(y1 - y0));
  for (int s = 0; s < count; ++s) {
    std::fill(stripOfRow_.begin() + (top(s) - y0), stripOfRow_.begin() + (bottom(s) - y0),
              uint16_t(s));
  }
  if (strips_.size() < size_t(count)) strips_.resize(size_t(count));
  for (int s = 0; s < count; ++s) {
    Strip& t = strips_[size_t(s)];
    t.points.clear();
    t.tags.clear();
    t.contours.clear();
    t.contour = -1;
  }
  flags_ = o.flags;
  auto stripOf = [&](FT_Pos row) {
    return row < y0 ? 0 : row >= y1 ? count - 1 : int(stripOfRow_[size_t(row - y0)]);
  };
  for (int c = 0, first = 0; c < o.n_contours; ++c) {
    const int end = o.contours[c];
    const FT_Vector* p = o.points + first;
    const char* tags = o.tags + first;
    const int n = end - first + 1;
    first = end + 1;
    bool polygon = true;
    FT_Pos lo = p[0].y, hi = lo;
    for (int i = 0; i < n; ++i) {
      polygon &= FT_CURVE_TAG(tags[i]) == FT_CURVE_TAG_ON;
      lo = std::min(lo, p[i].y);
      hi = std::max(hi, p[i].y);
    }
    if ((hi >> 6) < y0 || (lo >> 6) >= y1) continue;
    const int smin = stripOf(lo >> 6), smax = stripOf(hi >> 6);
    if (!polygon || n < 3) {
      // Curves lie within their control points: the whole contour goes to every strip they reach.
      for (int s = smin; s <= smax; ++s) {
        Strip& t = strips_[size_t(s)];
        t.tags.resize(t.points.size(), FT_CURVE_TAG_ON);
        t.points.insert(t.points.end(), p, p + n);
        t.tags.insert(t.tags.end(), tags, tags + n);
        t.contours.push_back(short(t.points.size() - 1));
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const int j = i + 1 == n ? 0 : i + 1;
      FT_Pos r0, r1;
      rowsOf(p[i].y, p[j].y, r0, r1);
      if (r1 < y0 || r0 >= y1) continue;
      const int s0 = stripOf(r0), s1 = stripOf(r1);
      const bool vertical = s0 != s1 && p[i].x == p[j].x;
      for (int s = s0; s <= s1; ++s) {
        Strip& t = strips_[size_t(s)];
        FT_Vector a = p[i], b = p[j];
        if (vertical) {  // only the part within the strip's rows
          const FT_Pos sy0 = FT_Pos(top(s)) * 64, sy1 = FT_Pos(bottom(s)) * 64;
          a.y = std::clamp(a.y, sy0, sy1);
          b.y = std::clamp(b.y, sy0, sy1);
        }
        // A contour's edges go on from where the last one ended; where edges were left out
        // between them, one edge from the end of the last to the start of this stands for them.
        if (t.contour != c) {
          t.contour = c;
          t.first = int(t.points.size());
          t.points.push_back(a);
        } else if (t.last != i || vertical) {
          t.points.push_back(a);
        }
        t.points.push_back(b);
        t.last = vertical ? -1 : j;
      }
    }
    for (int s = smin; s <= smax; ++s) {
      Strip& t = strips_[size_t(s)];
      if (t.contour != c) continue;
      // The rasteriser closes the contour itself: a last point on the first is left out.
      const FT_Vector& start = t.points[size_t(t.first)];
      if (t.points.size() - size_t(t.first) > 1 && t.points.back().x == start.x &&
          t.points.back().y == start.y) {
        t.points.pop_back();
      }
      t.contours.push_back(short(t.points.size() - 1));
      t.contour = -1;
    }
  }
  for (int s = 0; s < count; ++s) {
    Strip& t = strips_[size_t(s)];
    t.tags.resize(t.points.size(), FT_CURVE_TAG_ON);
  }
}

FT_Outline OutlineStrips::outline(int s) const {
  const Strip& t = strips_[size_t(s)];
  FT_Outline o{};
  o.n_points = short(t.points.size());
  o.n_contours = short(t.contours.size());
  o.points = const_cast<FT_Vector*>(t.points.data());
  o.tags = const_cast<char*>(t.tags.data());
  o.contours = const_cast<short*>(t.contours.data());
  o.flags = flags_;
  return o;
}

}  // namespace platform::raster
