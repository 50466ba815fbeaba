#include "platform/raster/PendingShapes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <type_traits>

#include "platform/PixelBlend.h"
#include "platform/raster/BandPool.h"
#include "platform/raster/SpanWriter.h"
#include "platform/raster/ThreadCost.h"

namespace platform::raster {

namespace {

// Threads blend a picture's shapes only when it has this much work (in pixels of the shapes'
// boxes, see cutBands; about 12 ms of one thread's blending, over a third of a step): less, one
// thread keeps up with the steps, and more would only cost CPU time (keeping the spans of the
// outlines that reach more than one band, waking the threads). Below it shapes do not even
// wait: they are blended as they are drawn, as with one thread.
constexpr int64_t kMinWorkForThreads = int64_t(24) << 20;
// Shapes start to wait when a picture's work comes this near the limit (with some room, so that a
// picture about the limit does not go back and forth).
constexpr int64_t kNearWorkForThreads = kMinWorkForThreads * 3 / 4;
// Then a thread more for every this much work (about 4 ms of blending).
constexpr int64_t kWorkPerThread = int64_t(8) << 20;
// Each band has at least this many rows.
constexpr int kMinBandRows = 8;
// Bands to a thread, so that one that finishes early takes another band.
constexpr int kBandsPerThread = 2;
// The work of one shape's row beside its pixels: the rasteriser's set-up and the walk of its
// edges, in pixels.
constexpr int64_t kRowWork = 24;
// So much waiting is blended at once, without waiting for the surface to be used.
constexpr size_t kMaxItems = 1 << 16;
constexpr size_t kMaxPoints = size_t(1) << 22;
constexpr size_t kMaxSpans = size_t(1) << 22;

// The outline of a piece, as the rasteriser reads it.
FT_Outline outlineOf(const FT_Vector* points, const char* tags, const short* contours, uint32_t n,
                     uint32_t nc, int flags) {
  FT_Outline o{};
  o.n_points = short(n);
  o.n_contours = short(nc);
  // The rasteriser only reads it.
  o.points = const_cast<FT_Vector*>(points);
  o.tags = const_cast<char*>(tags);
  o.contours = const_cast<short*>(contours);
  o.flags = flags;
  return o;
}

// Whether the calls come row after row downwards.
bool ordered(const SpanRecord::Call* calls, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    if (calls[i].y <= calls[i - 1].y) return false;
  }
  return true;
}

// The rasteriser of the thread that blends the shapes beside the pool's.
FT_Library callerLibrary() {
  struct Library {
    FT_Library library = nullptr;
    Library() {
      if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
      if (library) FT_Done_FreeType(library);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
  };
  thread_local Library own;
  return own.library;
}

}  // namespace

// What the bands of one blend share.
struct PendingShapes::Job {
  const PendingShapes* shapes;
  uint32_t* pixels;
  size_t stride;
  bool opaque;
  const int* cuts;  // band i holds the rows [cuts[i], cuts[i + 1])
  std::atomic<bool>* failed;

  static void band(const void* job, FT_Library library, int i, int) {
    const Job& j = *static_cast<const Job*>(job);
    if (!j.shapes->blendBand(library, j, j.cuts[i], j.cuts[i + 1])) j.failed->store(true);
  }
};

// The first round: the threads share out the outlines, each thread its own share of kept_.
struct PendingShapes::Rasterise {
  PendingShapes* shapes;
  std::atomic<size_t> next{0};
  std::atomic<bool>* failed;

  static void share(const void* job, FT_Library library, int i, int) {
    // The job is this object, handed through the pool as the const pointer it takes.
    auto& r = *static_cast<Rasterise*>(const_cast<void*>(job));
    std::vector<Item>& items = r.shapes->items_;
    for (size_t k; (k = r.next.fetch_add(1)) < items.size();) {
      // An outline within one band is rasterised where it is blended.
      if (items[k].kind != Kind::kOutline || r.shapes->withinOneBand(items[k].box)) continue;
      if (!r.shapes->rasterise(library, items[k], i)) r.failed->store(true);
    }
  }
};

uint32_t PendingShapes::addTable(const uint32_t (&sources)[256]) {
  // Shapes drawn one after the other mostly share their colour.
  const size_t n = tables_.size();
  if (n >= 256 && std::memcmp(&tables_[n - 256], sources, sizeof sources) == 0) {
    return uint32_t(n - 256);
  }
  tables_.insert(tables_.end(), sources, sources + 256);
  return uint32_t(n);
}

void PendingShapes::addPiece(const FT_Outline& o, int top, int bottom) {
  pieces_.push_back({uint32_t(points_.size()), uint32_t(o.n_points), uint32_t(contours_.size()),
                     uint32_t(o.n_contours), o.flags, top, bottom});
  points_.insert(points_.end(), o.points, o.points + o.n_points);
  tags_.insert(tags_.end(), o.tags, o.tags + o.n_points);
  contours_.insert(contours_.end(), o.contours, o.contours + o.n_contours);
}

void PendingShapes::addSpans(Item& item, const SpanRecord& record) {
  item.kind = Kind::kSpans;
  item.first = uint32_t(calls_.size());
  item.count = uint32_t(record.calls.size());
  item.firstSpan = uint32_t(spans_.size());
  calls_.insert(calls_.end(), record.calls.begin(), record.calls.end());
  spans_.insert(spans_.end(), record.spans.begin(), record.spans.end());
  item.ordered = ordered(record.calls.data(), record.calls.size());
}

bool PendingShapes::add(const PixelBox& box, const Coverage& coverage,
                        const uint32_t (&sources)[256]) {
  if (box.empty()) return true;
  countCost(box, coverage);
  Item item;
  item.box = box;
  item.ox = coverage.ox;
  item.oy = coverage.oy;
  if (!coverage.outline) {
    item.source = sources[255];
    items_.push_back(item);
    return true;
  }
  if (coverage.replay) {
    item.width = coverage.replay->width;
    addSpans(item, *coverage.replay);
  } else if (coverage.record) {
    // Kept now (on this thread, where the spans are kept), blended from what was kept.
    const SpanWriter keepOnly{nullptr, 0, coverage.ox, coverage.oy, false, sources, box.y1};
    if (!raster::blendRows(coverage.library, box, coverage, keepOnly)) return false;
    item.ox += coverage.recordX;
    item.oy += coverage.recordY;
    // The spans lie within the box, and are never cut again (see whole).
    item.width = -1;
    addSpans(item, *coverage.record);
  } else {
    item.kind = Kind::kOutline;
    item.first = uint32_t(pieces_.size());
    if (coverage.strips) {
      const OutlineStrips& strips = *coverage.strips;
      for (int s = 0; s < strips.count(); ++s) {
        if (strips.bottom(s) <= box.y0 - item.oy || strips.top(s) >= box.y1 - item.oy) continue;
        addPiece(strips.outline(s), strips.top(s), strips.bottom(s));
      }
    } else {
      addPiece(*coverage.outline, INT_MIN, INT_MAX);
    }
    item.count = uint32_t(pieces_.size()) - item.first;
  }
  item.source = addTable(sources);
  items_.push_back(item);
  return true;
}

// The work of a shape with this box (see cutBands).
int64_t PendingShapes::workOf(const PixelBox& box) {
  return int64_t(box.x1 - box.x0 + kRowWork) * (box.y1 - box.y0);
}

bool PendingShapes::waits() const {
  // For tests, which ask for bands however little there is to draw, every shape waits.
  if (shapeWorkPerThread() > 0) return true;
  // When the last picture's work, or what was drawn since, comes near the limit. Shapes blended as
  // they are drawn add up from picture to picture until one waits and the count starts again:
  // one picture in many of little work waits, and is blended by this thread alone.
  if (lastWork_ < kNearWorkForThreads && drawnWork_ < kNearWorkForThreads) return false;
  // Unless the threads cost more than they give for shapes such as these.
  return cost_.threadsPay();
}

void PendingShapes::drawnNow(const PixelBox& box, const Coverage& coverage) {
  drawnWork_ += workOf(box);
  countCost(box, coverage);
}

void PendingShapes::countCost(const PixelBox& box, const Coverage& coverage) {
  // The spans the shape has, as it tells: a box one a row, kept spans their number, an outline
  // about two a row for each of its contours.
  const int64_t rows = box.y1 - box.y0;
  const int64_t spans = !coverage.outline ? rows
                        : coverage.replay ? int64_t(coverage.replay->spans.size())
                                          : rows * 2 * coverage.outline->n_contours;
  const bool paid = cost_.threadsPay();
  cost_.count(workOf(box), spans, std::max(lastWork_, kNearWorkForThreads));
  // While threads do not pay nothing waits here: what held the waiting shapes is given back.
  if (paid && !cost_.threadsPay() && items_.empty()) release();
}

void PendingShapes::release() {
  auto drop = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
  drop(items_);
  drop(pieces_);
  drop(points_);
  drop(tags_);
  drop(contours_);
  drop(calls_);
  drop(spans_);
  drop(tables_);
  drop(kept_);
  drop(rowWork_);
  drop(cuts_);
}

bool PendingShapes::full() const {
  return items_.size() >= kMaxItems || points_.size() >= kMaxPoints || spans_.size() >= kMaxSpans;
}

void PendingShapes::clear() {
  items_.clear();
  pieces_.clear();
  points_.clear();
  tags_.clear();
  contours_.clear();
  calls_.clear();
  spans_.clear();
  tables_.clear();
}

bool PendingShapes::withinOneBand(const PixelBox& box) const {
  // The first cut below the box's top; the box lies in one band when it is at or below the
  // box's bottom.
  const auto next = std::upper_bound(cuts_.begin(), cuts_.end(), box.y0);
  return next == cuts_.end() || *next >= box.y1;
}

FT_Outline PendingShapes::outline(const Piece& piece) const {
  return outlineOf(&points_[piece.firstPoint], &tags_[piece.firstPoint],
                   &contours_[piece.firstContour], piece.points, piece.contours, piece.flags);
}

bool PendingShapes::rasterise(FT_Library library, Item& item, int share) {
  SpanRecord& keep = kept_[size_t(share)];
  item.kept = share;
  item.keptCall = uint32_t(keep.calls.size());
  const SpanWriter keepOnly{nullptr, 0, item.ox, item.oy, false, nullptr, item.box.y1};
  bool ok = library != nullptr;
  for (uint32_t p = item.first; p < item.first + item.count && ok; ++p) {
    ok = blendOutline(library, outline(pieces_[p]), pieces_[p].top, pieces_[p].bottom, item.box,
                      keepOnly, &keep);
  }
  item.keptCalls = uint32_t(keep.calls.size()) - item.keptCall;
  item.ordered = ordered(keep.calls.data() + item.keptCall, item.keptCalls);
  return ok;
}

// The rows of the box whole from the item's origin on: for spans rasterised into the item's
// box, which lie within it, so that none is cut again.
PixelBox PendingShapes::whole(const PixelBox& box, const Item& item) {
  return {std::min(box.x0, item.ox), box.y0, std::max(box.x1, item.ox), box.y1};
}

void PendingShapes::replay(const Item& item, const SpanRecord::Call* calls, uint32_t count,
                           const FT_Span* spans, int width, const PixelBox& box,
                           const SpanWriter& w) {
  if (item.ordered) {
    // Only the calls of the box's rows.
    auto byRow = [](const SpanRecord::Call& c, int y) { return c.y < y; };
    const SpanRecord::Call* first = std::lower_bound(calls, calls + count, box.y0 - w.oy, byRow);
    const SpanRecord::Call* last = std::lower_bound(first, calls + count, box.y1 - w.oy, byRow);
    calls = first;
    count = uint32_t(last - first);
  }
  replaySpans(calls, count, spans, width, box, w);
}

bool PendingShapes::blendBand(FT_Library library, const Job& job, int y0, int y1) const {
  bool ok = true;
  for (const Item& item : items_) {
    const PixelBox box{item.box.x0, std::max(item.box.y0, y0), item.box.x1,
                       std::min(item.box.y1, y1)};
    if (box.empty()) continue;
    if (item.kind == Kind::kFull) {
      for (int y = box.y0; y < box.y1; ++y) {
        pixelblend::blendSpan(job.pixels + size_t(y) * job.stride + size_t(box.x0), item.source,
                              box.x1 - box.x0, job.opaque);
      }
      continue;
    }
    const SpanWriter w{job.pixels, job.stride, item.ox, item.oy, job.opaque, &tables_[item.source],
                       box.y1};
    if (item.kind == Kind::kSpans) {
      replay(item, &calls_[item.first], item.count, &spans_[item.firstSpan], item.width,
             item.width < 0 ? whole(box, item) : box, w);
      continue;
    }
    if (item.kept >= 0) {
      const SpanRecord& keep = kept_[size_t(item.kept)];
      if (item.keptCalls > 0) {
        replay(item, &keep.calls[item.keptCall], item.keptCalls, keep.spans.data(), 0,
               whole(box, item), w);
      }
      continue;
    }
    for (uint32_t p = item.first; p < item.first + item.count; ++p) {
      const Piece& piece = pieces_[p];
      ok =
          (library && blendOutline(library, outline(piece), piece.top, piece.bottom, box, w)) && ok;
    }
  }
  return ok;
}

int64_t PendingShapes::cutBands(int bands, std::vector<int>& cuts) const {
  int top = INT_MAX, bottom = INT_MIN;
  for (const Item& item : items_) {
    top = std::min(top, item.box.y0);
    bottom = std::max(bottom, item.box.y1);
  }
  cuts.clear();
  if (top >= bottom) return 0;
  // The work of each row: the pixels of the shapes' boxes in it, and each shape's own.
  const int rows = bottom - top;
  rowWork_.assign(size_t(rows) + 1, 0);
  for (const Item& item : items_) {
    const int64_t work = (item.box.x1 - item.box.x0) + kRowWork;
    rowWork_[size_t(item.box.y0 - top)] += work;
    rowWork_[size_t(item.box.y1 - top)] -= work;
  }
  int64_t total = 0;
  for (int r = 0; r < rows; ++r) {
    if (r > 0) rowWork_[size_t(r)] += rowWork_[size_t(r) - 1];
    total += rowWork_[size_t(r)];
  }
  bands = std::clamp(rows / kMinBandRows, 1, bands);
  cuts.push_back(top);
  int64_t done = 0;
  int r = 0;
  for (int b = 1; b < bands; ++b) {
    // The band ends where the work so far reaches its share, and holds its rows at least.
    const int64_t goal = total * b / bands;
    const int least = cuts.back() + kMinBandRows;
    while (r < rows && (done < goal || top + r < least)) done += rowWork_[size_t(r++)];
    if (top + r + kMinBandRows > bottom) break;
    cuts.push_back(top + r);
  }
  cuts.push_back(bottom);
  return total;
}

bool PendingShapes::blend(uint32_t* pixels, size_t stride, bool opaque) {
  // The work since the surface was last used: of the shapes that wait, and of those blended as
  // they were drawn.
  const int64_t work = items_.empty() ? 0 : cutBands(1, cuts_);
  lastWork_ = work + drawnWork_;
  drawnWork_ = 0;
  if (items_.empty()) return true;
  std::atomic<bool> failed{false};
  // As many threads as the work pays for, of those there are.
  const int64_t perThread = shapeWorkPerThread();
  const int threads =
      perThread == 0 && work < kMinWorkForThreads
          ? 1
          : int(std::min<int64_t>(work / (perThread > 0 ? perThread : kWorkPerThread),
                                  shapeThreads()));
  if (threads > 1) cutBands(threads * kBandsPerThread, cuts_);
  const Job job{this, pixels, stride, opaque, cuts_.data(), &failed};
  const int bands = int(cuts_.size()) - 1;
  bool ok = true;
  if (bands > 0) {
    bool shared = false;
    if (threads > 1 && bands > 1) {
      if (kept_.size() < size_t(threads)) kept_.resize(size_t(threads));
      for (SpanRecord& keep : kept_) keep.clear();
      Rasterise r{this, {0}, &failed};
      // What the first round rasterised is blended from its spans, whoever blends the bands.
      shared = runBands(Rasterise::share, &r, threads, callerLibrary()) &&
               runBands(Job::band, &job, bands, callerLibrary());
    }
    if (!shared) ok = blendBand(callerLibrary(), job, cuts_.front(), cuts_.back());
  }
  clear();
  return ok && !failed.load();
}

}  // namespace platform::raster
