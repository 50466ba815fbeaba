#include "platform/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/DisplayObject.h"
#include "platform/Error.h"
#include "platform/PixelBlend.h"
#include "platform/PixelSample.h"
#include "platform/raster/PendingShapes.h"

namespace platform {

namespace {

// Pictures larger than this many pixels are refused rather than allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// The smallest box that holds what of d lies outside r.
PixelBox without(const PixelBox& d, const PixelBox& r) {
  if (r.contains(d)) return {};
  if (d.intersected(r).empty()) return d;
  PixelBox out = d;
  if (r.x0 <= d.x0 && r.x1 >= d.x1) {
    // r spans d from left to right: what is left is above it or below it (or both, then all).
    if (r.y0 <= d.y0) out.y0 = r.y1;
    if (r.y1 >= d.y1) out.y1 = r.y0;
  } else if (r.y0 <= d.y0 && r.y1 >= d.y1) {
    if (r.x0 <= d.x0) out.x0 = r.x1;
    if (r.x1 >= d.x1) out.x1 = r.x0;
  }
  return out;
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(width), height_(height), transparent_(transparent) {
  if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > kMaxPixels) {
    throw ArgumentError("Invalid BitmapData size " + std::to_string(width) + "x" +
                        std::to_string(height));
  }
  if (!transparent_) fillColor |= 0xFF000000u;
  pixels_.assign(size_t(width) * size_t(height), fillColor);
  settled_ = fillColor;
  changes_ = bounds();
}

BitmapData::~BitmapData() = default;

BitmapData::BitmapData(const BitmapData& other)
    : width_(other.width_),
      height_(other.height_),
      transparent_(other.transparent_),
      pixels_((other.settle(), other.pixels_)),
      settled_(other.settled_),
      dirty_(other.dirty_),
      tracked_(other.tracked_),
      changes_(other.changes_) {}

BitmapData& BitmapData::operator=(const BitmapData& other) {
  if (this == &other) return *this;
  other.settle();
  // What waits here is drawn over by the copy: it goes.
  if (pending_) pending_->clear();
  unsettled_ = false;
  width_ = other.width_;
  height_ = other.height_;
  transparent_ = other.transparent_;
  pixels_ = other.pixels_;
  settled_ = other.settled_;
  dirty_ = other.dirty_;
  tracked_ = other.tracked_;
  changes_ = other.changes_;
  return *this;
}

BitmapData::BitmapData(BitmapData&& other) noexcept = default;
BitmapData& BitmapData::operator=(BitmapData&& other) noexcept = default;

raster::PendingShapes& BitmapData::pendingShapes() {
  if (!pending_) pending_ = std::make_unique<raster::PendingShapes>();
  return *pending_;
}

void BitmapData::settleShapes() const {
  unsettled_ = false;
  if (!pending_) return;
  // Waiting shapes are only ever added to a surface that can be written: a const one has none.
  auto* pixels = const_cast<uint32_t*>(pixels_.data());
  if (!pending_->blend(pixels, size_t(width_), !transparent_)) {
    throw Error("Cannot draw a shape: the rasteriser failed on it");
  }
}

void BitmapData::dispose() {
  if (pending_) pending_->clear();
  unsettled_ = false;
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = 0;
  height_ = 0;
  dirty_ = changes_ = PixelBox{};
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  settle();
  if (!transparent_) argb |= 0xFF000000u;
  const int x0 = std::max(0, truncToInt(r.x));
  const int y0 = std::max(0, truncToInt(r.y));
  const int64_t x1 = std::min<int64_t>(width_, int64_t(truncToInt(r.x)) + truncToInt(r.width));
  const int64_t y1 = std::min<int64_t>(height_, int64_t(truncToInt(r.y)) + truncToInt(r.height));
  // A rectangle that starts right of or below the surface leaves nothing to fill.
  if (x0 >= x1 || y0 >= y1) return;
  const PixelBox box{x0, y0, int(x1), int(y1)};
  // Pixels that have the colour already are left alone: outside the dirty box that is every
  // pixel when the colour is the settled one.
  PixelBox fill = box;
  if (box == bounds()) {
    if (argb == settled_) fill = dirty_;
    settled_ = argb;
    dirty_ = PixelBox{};
  } else if (argb == settled_) {
    fill = box.intersected(dirty_);
    dirty_ = without(dirty_, box);
  } else {
    dirty_ = dirty_.united(box);
  }
  if (!tracked_) dirty_ = bounds();
  if (fill.empty()) return;
  changes_ = changes_.united(fill);
  for (int64_t y = fill.y0; y < fill.y1; ++y)
    pixelblend::fillSpan(pixels_.data() + y * width_ + fill.x0, argb, fill.width());
}

uint32_t BitmapData::getPixel(int x, int y) const {
  return getPixel32(x, y) & 0xFFFFFFu;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  settle();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  settle();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000u;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = argb;
  markDirty({x, y, x + 1, y + 1});
}

uint32_t BitmapData::blendUnder(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  const uint32_t sr = (src >> 16) & 0xFF, sg = (src >> 8) & 0xFF, sb = src & 0xFF;
  const uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
  const uint32_t da = dst >> 24;
  // Weights scaled by 255*255: the source counts sa*255, the destination da*(255-sa).
  const uint32_t ws = sa * 255;
  const uint32_t wd = da * (255 - sa);
  const uint32_t wt = ws + wd;
  const uint32_t oa = (wt + 127) / 255;
  const uint32_t r = (sr * ws + dr * wd + wt / 2) / wt;
  const uint32_t g = (sg * ws + dg * wd + wt / 2) / wt;
  const uint32_t b = (sb * ws + db * wd + wt / 2) / wt;
  return (oa << 24) | (r << 16) | (g << 8) | b;
}

void BitmapData::blendPixel(int x, int y, uint32_t argb, double coverage) {
  settle();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (coverage < 1.0) {
    if (!(coverage > 0)) return;
    const uint32_t a = static_cast<uint32_t>((argb >> 24) * coverage + 0.5);
    argb = (argb & 0xFFFFFFu) | (std::min<uint32_t>(a, 255) << 24);
  }
  uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
  p = blend(p, argb, !transparent_);
  markDirty({x, y, x + 1, y + 1});
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect,
                            const Point& destPoint, bool mergeAlpha) {
  source.settle();
  settle();
  int64_t sx = truncToInt(sourceRect.x), sy = truncToInt(sourceRect.y);
  int64_t w = truncToInt(sourceRect.width), h = truncToInt(sourceRect.height);
  int64_t dx = truncToInt(destPoint.x), dy = truncToInt(destPoint.y);
  // Clip to the source.
  if (sx < 0) {
    w += sx;
    dx -= sx;
    sx = 0;
  }
  if (sy < 0) {
    h += sy;
    dy -= sy;
    sy = 0;
  }
  w = std::min<int64_t>(w, source.width_ - sx);
  h = std::min<int64_t>(h, source.height_ - sy);
  // Clip to the destination, keeping the pixel correspondence.
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  w = std::min<int64_t>(w, width_ - dx);
  h = std::min<int64_t>(h, height_ - dy);
  if (w <= 0 || h <= 0) return;
  const bool blendIt = mergeAlpha && source.transparent_;
  const bool sameSurface = &source == this;

  // Only the part that can change is copied. Outside its dirty box the source is its settled
  // colour, which lands as that colour (copied) or changes nothing (blended when clear).
  const PixelBox whole{int(dx), int(dy), int(dx + w), int(dy + h)};
  const int ox = int(dx - sx), oy = int(dy - sy);
  const PixelBox& sd = source.dirty_;
  const PixelBox moved =
      PixelBox{sd.x0 + ox, sd.y0 + oy, sd.x1 + ox, sd.y1 + oy}.intersected(whole);
  const uint32_t landing = transparent_ ? source.settled_ : source.settled_ | 0xFF000000u;
  PixelBox part = whole;
  if (sameSurface) {
    dirty_ = dirty_.united(whole);
  } else if (blendIt) {
    if ((source.settled_ >> 24) == 0) part = moved;
    dirty_ = dirty_.united(part);
  } else if (whole == bounds()) {
    if (landing == settled_) part = dirty_.united(moved);
    settled_ = landing;
    dirty_ = moved;
  } else if (landing == settled_) {
    part = dirty_.united(moved).intersected(whole);
    dirty_ = without(dirty_, whole).united(moved);
  } else {
    dirty_ = dirty_.united(whole);
  }
  if (!tracked_) dirty_ = bounds();
  changes_ = changes_.united(part);
  if (part.empty()) return;
  sx += part.x0 - dx;
  sy += part.y0 - dy;
  dx = part.x0;
  dy = part.y0;
  w = part.width();
  h = part.height();

  // Within one surface a row may overlap itself: it goes through a temporary row then.
  std::vector<uint32_t> row(sameSurface ? static_cast<size_t>(w) : 0);
  auto copyRow = [&](int64_t r) {
    const uint32_t* s = source.pixels_.data() + (sy + r) * source.width_ + sx;
    if (sameSurface) {
      std::copy(s, s + w, row.begin());
      s = row.data();
    }
    uint32_t* d = pixels_.data() + (dy + r) * width_ + dx;
    if (blendIt) {
      pixelblend::blendRow(d, s, int(w), !transparent_);
    } else if (transparent_) {
      std::copy(s, s + w, d);
    } else {
      for (int64_t i = 0; i < w; ++i) d[i] = s[i] | 0xFF000000u;
    }
  };
  const bool overlapping = sameSurface && dy > sy;
  if (overlapping) {
    for (int64_t r = h - 1; r >= 0; --r) copyRow(r);
  } else {
    for (int64_t r = 0; r < h; ++r) copyRow(r);
  }
}

void BitmapData::draw(const BitmapData& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, bool smoothing) {
  source.settle();
  settle();
  if (source.disposed() || disposed()) return;
  if (&source == this) {
    // Drawing a surface into itself reads the picture as it was before the draw.
    const BitmapData before(*this);
    draw(before, matrix, colorTransform, smoothing);
    return;
  }
  const Matrix m = matrix ? *matrix : Matrix{};
  if (!m.isFiniteAndInvertible()) return;
  const Matrix inv = m.inverted();

  // Bounding box of the transformed source, clipped to this surface.
  const PixelBox box = pixelsTouched(m, source.rect(), width_, height_);
  if (box.empty()) return;
  const int x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
  markDirty(box);

  const bool useCt = colorTransform && !colorTransform->isIdentity();
  const bool opaqueSource = !source.transparent_;
  const uint32_t* sp = source.pixels_.data();
  const int srcW = source.width_, srcH = source.height_;

  auto sampleBilinear = [&](double u, double v, uint32_t& out) -> bool {
    if (u < 0 || v < 0 || u >= srcW || v >= srcH) return false;
    const double fx = u - 0.5, fy = v - 0.5;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    double acc[4] = {0, 0, 0, 0};  // premultiplied r, g, b and alpha
    for (int k = 0; k < 4; ++k) {
      const int px = std::clamp(ix + (k & 1), 0, srcW - 1);
      const int py = std::clamp(iy + (k >> 1), 0, srcH - 1);
      const double wgt = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
      const uint32_t p = sp[size_t(py) * size_t(srcW) + size_t(px)];
      const double a = opaqueSource ? 255.0 : double(p >> 24);
      acc[0] += wgt * a * ((p >> 16) & 0xFF);
      acc[1] += wgt * a * ((p >> 8) & 0xFF);
      acc[2] += wgt * a * (p & 0xFF);
      acc[3] += wgt * a;
    }
    if (acc[3] <= 0) {
      out = 0;
      return true;
    }
    auto ch = [&](double c) { return uint32_t(std::clamp(c / acc[3] + 0.5, 0.0, 255.0)); };
    const uint32_t a = uint32_t(std::clamp(acc[3] + 0.5, 0.0, 255.0));
    out = (a << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
    return true;
  };

  // The colour transform works on each channel alone: one table of 256 results a channel.
  uint32_t ctTable[4][256];
  if (useCt) {
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t t = colorTransform->transformArgb((c << 24) | (c << 16) | (c << 8) | c);
      for (int k = 0; k < 4; ++k) ctTable[k][c] = t & (0xFFu << (8 * k));
    }
  }

  // Row by row, a piece at a time: the samples first (a pixel outside the source counts as
  // clear, which blends to nothing), then one blend of the piece.
  constexpr int kPiece = 256;
  uint32_t samples[kPiece];
  // A source pixel as it is blended.
  auto sampled = [&](uint32_t s) {
    if (opaqueSource) s |= 0xFF000000u;
    return useCt ? pixelsample::transform(ctTable, s) : s;
  };
  auto blendPiece = [&](int y, int px, int end) {
    pixelblend::blendRow(pixels_.data() + size_t(y) * size_t(width_) + size_t(px), samples,
                         end - px, !transparent_);
  };
  // Where the matrix moves rows of pixels onto rows, one pixel to one pixel (whole-pixel moves,
  // flips, half turns), a target row reads one source row, forwards or backwards. Nearest
  // sampling then reads the same pixels as the general sum below, as long as u and v, which
  // drift by less than 0.01 across the box, start well inside a pixel: then each floor is the
  // first one plus the step.
  const int stepU = inv.a > 0 ? 1 : -1;
  const double span = double(x1 - x0);
  const bool rowToRow =
      !smoothing && std::abs(inv.a - stepU) * span < 0.01 && std::abs(inv.b) * span < 0.01;
  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    if (rowToRow) {
      const double cx = x0 + 0.5;
      const double u = inv.a * cx + inv.c * cy + inv.tx;
      const double v = inv.b * cx + inv.d * cy + inv.ty;
      const double fu = u - std::floor(u), fv = v - std::floor(v);
      if (fu > 0.1 && fu < 0.9 && fv > 0.1 && fv < 0.9) {
        if (v < 0 || v >= srcH) continue;  // the whole row reads outside: clear
        const uint32_t* srcRow = sp + size_t(int(v)) * size_t(srcW);
        const double u0 = std::floor(u);
        // The pixels whose u lies in [0, srcW): u0 + stepU k for k in [k0, k1).
        const double kLo = stepU > 0 ? -u0 : u0 - (srcW - 1);
        const double kHi = stepU > 0 ? srcW - u0 : u0 + 1;
        const int k0 = int(std::clamp(kLo, 0.0, span));
        const int k1 = int(std::clamp(kHi, 0.0, span));
        for (int px = x0 + k0; px < x0 + k1; px += kPiece) {
          const int end = std::min(x0 + k1, px + kPiece);
          int iu = int(u0) + stepU * (px - x0);
          for (int x = px; x < end; ++x, iu += stepU) samples[x - px] = sampled(srcRow[iu]);
          blendPiece(y, px, end);
        }
        continue;
      }
    }
    const pixelsample::Row row{.a = inv.a,
                               .cu = inv.c * cy,
                               .tx = inv.tx,
                               .b = inv.b,
                               .cv = inv.d * cy,
                               .ty = inv.ty,
                               .source = sp,
                               .width = srcW,
                               .height = srcH,
                               .set = opaqueSource ? 0xFF000000u : 0u,
                               .colour = useCt ? ctTable : nullptr};
    for (int px = x0; px < x1; px += kPiece) {
      const int end = std::min(x1, px + kPiece);
      if (smoothing) {
        for (int x = px; x < end; ++x) {
          const double cx = x + 0.5;
          const double u = inv.a * cx + inv.c * cy + inv.tx;
          const double v = inv.b * cx + inv.d * cy + inv.ty;
          uint32_t s = 0;
          samples[x - px] = sampleBilinear(u, v, s) ? sampled(s) : 0;
        }
      } else {
        pixelsample::sampleRow(row, px, end - px, samples);
      }
      blendPiece(y, px, end);
    }
  }
}

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, bool smoothing) {
  if (disposed()) return;
  source.renderTo(*this, matrix ? *matrix : Matrix{}, colorTransform, smoothing);
}

int BitmapData::thresholdEquals(uint32_t match, uint32_t replacement) {
  settle();
  int count = 0;
  if (!transparent_) replacement |= 0xFF000000u;
  for (uint32_t& p : pixels_) {
    if (p == match) {
      p = replacement;
      ++count;
    }
  }
  // Outside the dirty box either every pixel matched, and the settled colour is replaced with
  // them, or none did.
  if (count > 0) changes_ = changes_.united(settled_ == match ? bounds() : dirty_);
  if (settled_ == match) settled_ = replacement;
  return count;
}

}  // namespace platform
