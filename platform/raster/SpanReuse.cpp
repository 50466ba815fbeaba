#include "platform/raster/SpanReuse.h"

#include <malloc.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::raster {

namespace {

// Every SpanReuse there is, for frameDoneForAll.
struct AllSpanReuses {
  std::mutex mutex;  // guards list
  std::vector<SpanReuse*> list;
};
AllSpanReuses& allSpanReuses() {
  static AllSpanReuses all;
  return all;
}

}  // namespace

SpanReuse::SpanReuse() {
  AllSpanReuses& all = allSpanReuses();
  std::lock_guard lock(all.mutex);
  all.list.push_back(this);
}

SpanReuse::~SpanReuse() {
  AllSpanReuses& all = allSpanReuses();
  std::lock_guard lock(all.mutex);
  all.list.erase(std::find(all.list.begin(), all.list.end(), this));
}

void SpanReuse::frameDoneForAll() {
  AllSpanReuses& all = allSpanReuses();
  std::lock_guard lock(all.mutex);
  for (SpanReuse* reuse : all.list) reuse->frameDone();
}

void SpanReuse::prepare(const FT_Outline& o, const FT_BBox& points, const PixelBox& box,
                        Coverage& c) {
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

size_t SpanReuse::tableBytes() const {
  return seen_.capacity() * sizeof(uint64_t) +
         recorded_.calls.capacity() * sizeof(SpanRecord::Call) +
         recorded_.spans.capacity() * sizeof(FT_Span);
}

size_t SpanReuse::bytes() const {
  size_t total = tableBytes();
  for (const auto& [hash, e] : entries_) total += e.bytes();
  return total;
}

void SpanReuse::checkRoom(uint64_t now, bool giveBack) {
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
    dropped += tableBytes();
    std::vector<uint64_t>().swap(seen_);
    std::vector<SpanRecord::Call>().swap(recorded_.calls);
    std::vector<FT_Span>().swap(recorded_.spans);
  }
  checkedAt_ = now;
  // The freed memory goes back to the system once there is a fair amount of it, at a frame's
  // check (not while shapes are drawn): the kept spans of a busy picture should not stay with
  // the toy for good.
  untrimmed_ += dropped;
  if (giveBack && untrimmed_ >= kReuseGiveBack) {
    malloc_trim(0);
    untrimmed_ = 0;
  }
  admitted_ = 0;
  nextCheck_ = now + kCheckLookups;
}

}  // namespace platform::raster
