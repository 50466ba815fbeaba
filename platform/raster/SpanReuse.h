#pragma once

// The kept spans of outlines drawn again, with their record and replay.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/BitmapData.h"
#include "platform/raster/Coverage.h"
#include "platform/raster/SpanRecord.h"

namespace platform::raster {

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
  SpanReuse();
  ~SpanReuse();
  SpanReuse(const SpanReuse&) = delete;
  SpanReuse& operator=(const SpanReuse&) = delete;

  // Counts a frame for every SpanReuse there is (see frameDone). Call it on the thread that
  // draws the shapes, between drawings.
  static void frameDoneForAll();

  // Looks the outline (of a shape with this box on the target, clipped) up, and sets the coverage
  // to replay the spans kept for it, or to keep the spans the rasteriser gives now.
  // points is the box of the outline's points.
  void prepare(const FT_Outline& o, const FT_BBox& points, const PixelBox& box, Coverage& c);

  // The bytes the kept spans and the tables take.
  size_t bytes() const;

  // Counts a frame; every kCheckFrames frames, drops what no frame has used for a while.
  void frameDone() {
    if (++frame_ < nextFrameCheck_) return;
    nextFrameCheck_ = frame_ + kCheckFrames;
    if (!entries_.empty() || !seen_.empty() || recorded_.spans.capacity() > 0 ||
        untrimmed_ >= kReuseGiveBack) {
      checkRoom(clock_, true);
    }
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
    uint64_t frame = 0;  // and the frame of that lookup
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
  // At a frame's check (giveBack), the memory dropped is given back to the system.
  void checkRoom(uint64_t now, bool giveBack = false);
  // The bytes of the table of outlines seen and of the buffer of spans being recorded.
  size_t tableBytes() const;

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

}  // namespace platform::raster
