#include "platform/raster/PendingShapes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/PixelBlend.h"
#include "platform/raster/BandPool.h"

namespace platform::raster {

namespace {

// A thread more for every this much work (in pixels of the shapes' boxes, see cutBands; about
// 4 ms of one thread's blending): with less, waking a thread and cutting the outlines that
// cross into its band cost more than it saves. Below it the thread that draws blends alone.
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
// Outlines with more points are not cut at the bands (a strip's points are counted in a
// short): each band's thread rasterises the whole outline for its rows.
constexpr uint32_t kMaxCutPoints = 16000;

// Whether the calls come row after row downwards.
bool ordered(const SpanRecord::Call* calls, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    if (calls[i].y <= calls[i - 1].y) return false;
  }
  return true;
}

// The rows of the box whole from the origin (ox) on: for spans rasterised into the box, which
// lie within it, so that none is cut again.
PixelBox whole(const PixelBox& box, int ox) {
  return {std::min(box.x0, ox), box.y0, std::max(box.x1, ox), box.y1};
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

// The first round: the threads share out the outlines that reach several bands and cut them,
// each thread into its own share.
struct PendingShapes::Cut {
  PendingShapes* shapes;
  std::atomic<size_t> next{0};

  static void share(const void* job, FT_Library, int i, int) {
    // The job is this object, handed through the pool as the const pointer it takes.
    auto& c = *static_cast<Cut*>(const_cast<void*>(job));
    PendingShapes& s = *c.shapes;
    Share& share = s.shares_[size_t(i)];
    for (size_t k; (k = c.next.fetch_add(1)) < s.items_.size();) {
      Item& item = s.items_[k];
      if (item.kind != Kind::kOutline || s.withinOneBand(item.box)) continue;
      item.share = i;
      s.cutAtBands(item, share);
    }
  }
};

void PendingShapes::Outlines::add(const FT_Outline& o, int top, int bottom) {
  pieces.push_back({uint32_t(points.size()), uint32_t(o.n_points), uint32_t(contours.size()),
                    uint32_t(o.n_contours), o.flags, top, bottom});
  points.insert(points.end(), o.points, o.points + o.n_points);
  tags.insert(tags.end(), o.tags, o.tags + o.n_points);
  contours.insert(contours.end(), o.contours, o.contours + o.n_contours);
}

FT_Outline PendingShapes::Outlines::outline(const Piece& piece) const {
  FT_Outline o{};
  o.n_points = short(piece.points);
  o.n_contours = short(piece.contours);
  // The rasteriser only reads it.
  o.points = const_cast<FT_Vector*>(points.data() + piece.firstPoint);
  o.tags = const_cast<char*>(tags.data() + piece.firstPoint);
  o.contours = const_cast<short*>(contours.data() + piece.firstContour);
  o.flags = piece.flags;
  return o;
}

void PendingShapes::Outlines::clear() {
  pieces.clear();
  points.clear();
  tags.clear();
  contours.clear();
}

uint32_t PendingShapes::addTable(const uint32_t (&sources)[256]) {
  // Shapes drawn one after the other mostly share their colour.
  const size_t n = tables_.size();
  if (n >= 256 && std::memcmp(&tables_[n - 256], sources, sizeof sources) == 0) {
    return uint32_t(n - 256);
  }
  tables_.insert(tables_.end(), sources, sources + 256);
  return uint32_t(n);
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
    if (!blendRows(coverage.library, box, coverage, keepOnly)) return false;
    item.ox += coverage.recordX;
    item.oy += coverage.recordY;
    item.width = -1;  // the spans lie within the box
    addSpans(item, *coverage.record);
  } else {
    item.kind = Kind::kOutline;
    item.first = uint32_t(outlines_.pieces.size());
    if (coverage.strips) {
      const OutlineStrips& strips = *coverage.strips;
      for (int s = 0; s < strips.count(); ++s) {
        if (strips.bottom(s) <= box.y0 - item.oy || strips.top(s) >= box.y1 - item.oy) continue;
        outlines_.add(strips.outline(s), strips.top(s), strips.bottom(s));
      }
    } else {
      outlines_.add(*coverage.outline, INT_MIN, INT_MAX);
    }
    item.count = uint32_t(outlines_.pieces.size()) - item.first;
  }
  item.source = addTable(sources);
  items_.push_back(item);
  return true;
}

bool PendingShapes::full() const {
  return items_.size() >= kMaxItems || outlines_.points.size() >= kMaxPoints ||
         spans_.size() >= kMaxSpans;
}

void PendingShapes::clear() {
  items_.clear();
  outlines_.clear();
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

void PendingShapes::cutAtBands(Item& item, Share& share) const {
  item.firstStrip = uint32_t(share.strips.pieces.size());
  for (uint32_t p = item.first; p < item.first + item.count; ++p) {
    const Piece& piece = outlines_.pieces[p];
    const FT_Outline o = outlines_.outline(piece);
    // The piece's rows within the box, cut where the bands meet.
    const int top = std::max(piece.top, item.box.y0 - item.oy);
    const int bottom = std::min(piece.bottom, item.box.y1 - item.oy);
    if (top >= bottom) continue;
    std::vector<int>& tops = share.tops;
    tops.assign(1, top);
    const auto first = std::upper_bound(cuts_.begin(), cuts_.end(), top + item.oy);
    for (auto c = first; c != cuts_.end() && *c - item.oy < bottom; ++c) {
      tops.push_back(*c - item.oy);
    }
    tops.push_back(bottom);
    if (tops.size() == 2 || piece.points > kMaxCutPoints) {
      share.strips.add(o, top, bottom);
      continue;
    }
    share.cutter.cut(o, tops);
    for (int s = 0; s < share.cutter.count(); ++s) {
      share.strips.add(share.cutter.outline(s), share.cutter.top(s), share.cutter.bottom(s));
    }
  }
  item.strips = uint32_t(share.strips.pieces.size()) - item.firstStrip;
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
      const SpanRecord::Call* calls = &calls_[item.first];
      uint32_t count = item.count;
      if (item.ordered) {
        // Only the calls of the band's rows.
        auto byRow = [](const SpanRecord::Call& c, int y) { return c.y < y; };
        const auto* from = std::lower_bound(calls, calls + count, box.y0 - item.oy, byRow);
        const auto* to = std::lower_bound(from, calls + count, box.y1 - item.oy, byRow);
        calls = from;
        count = uint32_t(to - from);
      }
      replaySpans(calls, count, &spans_[item.firstSpan], item.width,
                  item.width < 0 ? whole(box, item.ox) : box, w);
      continue;
    }
    const Outlines& outlines = item.share >= 0 ? shares_[size_t(item.share)].strips : outlines_;
    const uint32_t first = item.share >= 0 ? item.firstStrip : item.first;
    const uint32_t count = item.share >= 0 ? item.strips : item.count;
    for (uint32_t p = first; p < first + count; ++p) {
      const Piece& piece = outlines.pieces[p];
      if (piece.bottom <= box.y0 - item.oy || piece.top >= box.y1 - item.oy) continue;
      ok = library &&
           blendOutline(library, outlines.outline(piece), piece.top, piece.bottom, box, w) && ok;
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
  if (items_.empty()) return true;
  std::atomic<bool> failed{false};
  // As many threads as the work pays for, of those there are.
  const int64_t work = cutBands(1, cuts_);
  const int64_t perThread = shapeWorkPerThread();
  const int threads =
      int(std::min<int64_t>(work / (perThread > 0 ? perThread : kWorkPerThread), shapeThreads()));
  if (threads > 1) cutBands(threads * kBandsPerThread, cuts_);
  const Job job{this, pixels, stride, opaque, cuts_.data(), &failed};
  const int bands = int(cuts_.size()) - 1;
  bool ok = true;
  if (bands > 0) {
    bool shared = false;
    if (threads > 1 && bands > 1) {
      if (shares_.size() < size_t(threads)) shares_.resize(size_t(threads));
      for (Share& share : shares_) share.strips.clear();
      Cut cut{this, {0}};
      // Outlines cut in the first round are blended from their strips, whoever blends the
      // bands.
      shared = runBands(Cut::share, &cut, threads, callerLibrary()) &&
               runBands(Job::band, &job, bands, callerLibrary());
    }
    if (!shared) ok = blendBand(callerLibrary(), job, cuts_.front(), cuts_.back());
  }
  clear();
  return ok && !failed.load();
}

}  // namespace platform::raster
