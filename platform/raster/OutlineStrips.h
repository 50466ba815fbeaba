#pragma once

// A tall outline handed to FreeType's anti-aliased rasteriser in strips of rows.
//
// The rasteriser draws an outline in bands of at most 85 rows, with a fixed buffer of cells for
// each band. It walks every edge of the outline again for every band, cell by cell from the
// edge's start to its end, also where the edge lies outside the band; and when a band's cells do
// not fit the buffer, it throws the band's work away and starts it again in two halves. A
// large ring overflows in its top and bottom bands, and the long sides of a box are walked once
// for every band.
//
// OutlineStrips cuts the outline into strips of rows that fit the buffer, each with only the edges
// that reach its rows, vertical edges cut at the strip's top and bottom. Drawn strip by strip,
// each with its rows as the clip box, it gives the same pixels as the whole outline: a row's
// cells come from the edges that cross it alone, each edge from its own two ends; a run of edges
// that lies wholly above a strip (or wholly below it) is replaced by one straight edge between
// the run's ends, which lies there too and reaches no row of the strip; and a vertical edge cut
// at a row boundary gives each row what it gave it whole.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace platform::raster {

// The rasteriser's bands hold at most this many rows.
constexpr int kRasterBandRows = 85;
// The cells a band holds before the rasteriser starts it again: its buffer holds 682 cells, less
// a pointer for each row (measured on rings: the work doubles from about 700 cells as estimated
// here in a band of 50 to 65 rows), less a margin for the estimate.
constexpr int kRasterBandCells = 640;

class OutlineStrips {
 public:
  // Cuts the outline for the rows [y0, y1) (whole pixels from its origin) into strips of rows
  // that the rasteriser can draw without starting a band again; returns how many, or 0 when the
  // outline is drawn as well whole (short, or cut no better than the rasteriser's own bands).
  int split(const FT_Outline& o, int y0, int y1);

  // Cuts the outline into the strips [tops[i], tops[i + 1]) (increasing, at least two).
  void cut(const FT_Outline& o, const std::vector<int>& tops);

  int count() const { return int(tops_.size()) - 1; }
  int top(int s) const { return tops_[size_t(s)]; }
  int bottom(int s) const { return tops_[size_t(s) + 1]; }
  // The outline of strip s: valid until the next split or cut.
  FT_Outline outline(int s) const;

 private:
  struct Strip {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    int contour = -1;  // the contour being added, while it is
    int first = 0;     // where it begins in points
    int last = -1;     // the outline's point it ends at (-1: a point of a cut edge)
  };

  // Cuts the outline into the strips of tops_ (rows of stripOfRow_ set).
  void cutStrips(const FT_Outline& o);
  // The strips of the rasteriser's own bands, each halved while its cells (as estimated in
  // rowCells_) do not fit; false when that leaves the bands as they are.
  bool planStrips(int y0, int y1);

  std::vector<Strip> strips_;
  std::vector<int> tops_;
  std::vector<int64_t> bandTotals_;   // a first estimate of the cells of each band (see split)
  std::vector<int64_t> rowCells_;     // the cells of the rows above each row (see split)
  std::vector<uint16_t> stripOfRow_;  // for each row of [tops_.front(), tops_.back())
  int flags_ = 0;
};

}  // namespace platform::raster
