#include "platform/raster/SpanWriter.h"

#include FT_OUTLINE_H

#include <algorithm>

#include "platform/PixelBlend.h"

namespace platform::raster {

namespace {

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
  if (r.dx == 0) {
    rec.spans.insert(rec.spans.end(), spans, spans + count);
  } else {
    for (int i = 0; i < count; ++i) {
      rec.spans.push_back({short(spans[i].x - r.dx), spans[i].len, spans[i].coverage});
    }
  }
  if (r.writer.pixels) blendSpans(y, count, spans, &r.writer);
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

}  // namespace

// Blends recorded spans, their origin at (w.ox, w.oy), cut to the box. Cutting the spans gives
// what the rasteriser gives with the box as its clip: it clips whole rows, and pixels left of the
// clip still add their cover to those right of it.
void replaySpans(const SpanRecord& rec, const PixelBox& box, const SpanWriter& w) {
  replaySpans(rec.calls.data(), rec.calls.size(), rec.spans.data(), rec.width, box, w);
}

void replaySpans(const SpanRecord::Call* calls, size_t count, const FT_Span* kept, int width,
                 const PixelBox& box, const SpanWriter& w) {
  void* user = const_cast<SpanWriter*>(&w);
  const int cx0 = box.x0 - w.ox, cx1 = box.x1 - w.ox;
  const int cy0 = box.y0 - w.oy, cy1 = box.y1 - w.oy;
  const bool wholeRows = cx0 <= 0 && width <= cx1;
  constexpr int kCut = 32;
  FT_Span cut[kCut];
  for (size_t c = 0; c < count; ++c) {
    const SpanRecord::Call& call = calls[c];
    if (call.y < cy0 || call.y >= cy1) continue;
    const FT_Span* spans = &kept[call.first];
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

bool blendOutline(FT_Library library, const FT_Outline& outline, int top, int bottom,
                  const PixelBox& box, const SpanWriter& w, SpanRecord* keep) {
  const int y0 = std::max(box.y0 - w.oy, top), y1 = std::min(box.y1 - w.oy, bottom);
  if (y0 >= y1) return true;
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  RasterWriter writer{w, keep, 0, 0};
  params.gray_spans = keep ? recordSpans : rasterSpans;
  params.user = &writer;
  // The rasteriser only reads the outline.
  FT_Outline o = outline;
  return render(library, o, params, writer, {box.x0 - w.ox, y0, box.x1 - w.ox, y1});
}

}  // namespace platform::raster
