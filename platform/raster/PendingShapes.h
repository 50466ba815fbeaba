#pragma once

// The shapes drawn onto a surface that wait to be blended into it, all of them at once, on the
// pool's threads.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PixelBox.h"
#include "platform/raster/Coverage.h"
#include "platform/raster/SpanRecord.h"
#include "platform/raster/SpanWriter.h"
#include "platform/raster/ThreadCost.h"

namespace platform::raster {

// The shapes drawn onto one surface since its pixels were last used, in the order they were
// drawn, each with a copy of all it is blended from (its outline, the spans kept of it, its
// colour table). They are blended together when anything next reads or writes the surface's
// pixels, with as many of the pool's threads as the work pays for. The surface's rows are cut
// into bands; first the threads share out the outlines that reach more than one band and
// rasterise each once, keeping its spans; then each band is blended by one thread, shape after
// shape in their order (an outline within the band rasterised there and then, the others from
// their spans), so every pixel comes out as if each shape had been blended as it was drawn. Two
// handings-out of work a picture instead of one a shape: the threads sleep between pictures.
class PendingShapes {
 public:
  // Adds a shape whose coverage reaches the box (within the surface). An outline that the
  // coverage keeps the spans of is rasterised now, into them, and its spans are blended later:
  // false, with nothing added, when the rasteriser fails on it.
  bool add(const PixelBox& box, const Coverage& coverage, const uint32_t (&sources)[256]);

  bool empty() const { return items_.empty(); }
  // Whether shapes drawn now wait, for the work of the last picture (drawn between two uses of
  // the surface) was large enough to pay for threads, and its shapes had few enough spans for
  // that work (ThreadCost); else they are blended as they are drawn, and told here (drawnNow) so
  // that their work and spans are known.
  bool waits() const;
  void drawnNow(const PixelBox& box, const Coverage& coverage);
  // Whether so much waits that it is blended now rather than later.
  bool full() const;
  // Blends every shape into the pixels (a surface stride pixels wide; opaque: one whose alpha
  // stays 0xFF) and empties the list, and counts the picture's work; false when the rasteriser
  // failed on a shape (the others are blended).
  bool blend(uint32_t* pixels, size_t stride, bool opaque);
  void clear();

 private:
  enum class Kind : unsigned char { kFull, kOutline, kSpans };
  // One shape: its box on the surface and where the origin of its outline or spans lies.
  struct Item {
    PixelBox box;
    int ox = 0, oy = 0;
    Kind kind = Kind::kFull;
    // kFull: the source pixel; else the first of its colour table in tables_.
    uint32_t source = 0;
    // kOutline: its pieces in pieces_; kSpans: its calls in calls_ (their spans numbered from
    // firstSpan in spans_), the spans reaching width pixels right of the origin (-1: spans
    // rasterised into the box, which lie within it).
    uint32_t first = 0, count = 0;
    uint32_t firstSpan = 0;
    int width = 0;
    // kOutline, once rasterised: the share of kept_ that holds its spans (-1: not yet), and its
    // calls there.
    int kept = -1;
    uint32_t keptCall = 0, keptCalls = 0;
    // Whether its calls come row after row downwards (as the rasteriser mostly gives them), so
    // that a band finds its rows among them by halving.
    bool ordered = false;
  };
  // An outline, or a strip of one, with the rows it is drawn in (from the origin).
  struct Piece {
    uint32_t firstPoint, points, firstContour, contours;
    int flags;
    int top, bottom;
  };
  struct Job;
  struct Rasterise;

  static int64_t workOf(const PixelBox& box);
  // Counts the shape's work and spans towards whether threads pay.
  void countCost(const PixelBox& box, const Coverage& coverage);
  // Gives back the memory that held waiting shapes (none waits).
  void release();
  uint32_t addTable(const uint32_t (&sources)[256]);
  void addPiece(const FT_Outline& o, int top, int bottom);
  void addSpans(Item& item, const SpanRecord& record);
  FT_Outline outline(const Piece& piece) const;
  // Whether the rows of the box lie within one band of cuts_.
  bool withinOneBand(const PixelBox& box) const;
  static PixelBox whole(const PixelBox& box, const Item& item);
  // Blends the calls of an item that reach the box's rows.
  static void replay(const Item& item, const SpanRecord::Call* calls, uint32_t count,
                     const FT_Span* spans, int width, const PixelBox& box, const SpanWriter& w);
  // Rasterises the outline of the item, keeping its spans in the share.
  bool rasterise(FT_Library library, Item& item, int share);
  // Blends the shapes into the rows [y0, y1): an outline from its kept spans, or rasterised
  // now.
  bool blendBand(FT_Library library, const Job& job, int y0, int y1) const;
  // Cuts the rows the shapes reach into bands of about the same work; returns how much work
  // there is, in pixels.
  int64_t cutBands(int bands, std::vector<int>& cuts) const;

  std::vector<Item> items_;
  std::vector<Piece> pieces_;
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> contours_;
  std::vector<SpanRecord::Call> calls_;
  std::vector<FT_Span> spans_;
  std::vector<uint32_t> tables_;
  // The spans of the outlines rasterised before the bands are blended, one share for each
  // thread that rasterised (kept from one blend to the next).
  std::vector<SpanRecord> kept_;
  // Kept from one blend to the next.
  mutable std::vector<int64_t> rowWork_;
  std::vector<int> cuts_;
  // The work of the last picture, and of the shapes of this one blended as they were drawn.
  int64_t lastWork_ = 0;
  int64_t drawnWork_ = 0;

  // Whether threads pay for themselves, for the shapes drawn here of late.
  ThreadCost cost_;
};

}  // namespace platform::raster
