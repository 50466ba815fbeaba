#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Geom.h"
#include "platform/PixelBox.h"

namespace platform {

class DisplayObject;
namespace raster {
class PendingShapes;
}

// A pixel surface of straight (not premultiplied) 0xAARRGGBB pixels. A transparent pixel keeps
// its colour bits. An opaque surface (transparent == false) has alpha 0xFF everywhere: every
// write forces it. Surfaces are shared by reference (std::shared_ptr) like the framework's.
// After dispose() the surface is 0x0: reads give 0 and writes do nothing.
//
// A surface knows where it was drawn on. Outside its dirty box every pixel has one colour, the
// settled colour: a clear of the whole surface to that colour then fills only the dirty box, and
// a copy between two surfaces settled alike copies only what is dirty in either. Every write
// grows the dirty box; a whole clear empties it. Separately it keeps the box written since the
// presenter last looked (takeChanges), so that only that box is compared with what is shown.
//
// Shapes drawn onto a surface may wait to be blended into it together (pendingShapes): every
// read and write of its pixels below blends them first (settle), so none is ever seen missing.
class BitmapData {
 public:
  // Throws ArgumentError for a size of 0 or less, or one too large to allocate sensibly.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData();
  // A copy has the pixels with the waiting shapes blended in.
  BitmapData(const BitmapData& other);
  BitmapData& operator=(const BitmapData& other);
  BitmapData(BitmapData&& other) noexcept;
  BitmapData& operator=(BitmapData&& other) noexcept;

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

  // Sets every pixel of the rectangle (clipped to the surface) to colour, unblended.
  void fillRect(const Rectangle& r, uint32_t argb);

  // The colour without its alpha byte; 0 outside the surface.
  uint32_t getPixel(int x, int y) const;
  // The full 0xAARRGGBB value; 0 outside the surface.
  uint32_t getPixel32(int x, int y) const;
  // Writes the value unblended; outside the surface nothing happens.
  void setPixel32(int x, int y, uint32_t argb);

  // Copies the source rectangle to the destination point, clipped to both surfaces; a negative
  // destination point clips away the source pixels that would land off the surface. Without
  // mergeAlpha the pixels are copied as they are (alpha included); with it they are blended
  // source-over.
  void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                  bool mergeAlpha = false);

  // Draws a surface through a matrix (identity when null) and a colour transform (none when
  // null), blended source-over. Without smoothing each destination pixel centre is mapped back
  // through the inverse matrix and takes the nearest source pixel; with smoothing it is sampled
  // bilinearly.
  void draw(const BitmapData& source, const Matrix* matrix = nullptr,
            const ColorTransform* colorTransform = nullptr, bool smoothing = false);

  // Draws a display object as it would show on the stage at its own origin, through the matrix.
  void draw(const DisplayObject& source, const Matrix* matrix = nullptr,
            const ColorTransform* colorTransform = nullptr, bool smoothing = false);

  // Replaces every pixel equal to `match` by `replacement` (the one form of threshold the
  // library uses: operation "==" over the whole mask 0xFFFFFFFF, copySource off).
  int thresholdEquals(uint32_t match, uint32_t replacement);

  // Update batching in the framework; has no effect here.
  void lock() {}
  void unlock() {}

  void dispose();
  bool disposed() const { return pixels_.empty(); }

  // Direct access for the blending code of shapes, text and the display. A writer through it
  // must report what it wrote with markDirty, or clears and copies may leave it standing.
  uint32_t* pixels() {
    settle();
    return pixels_.data();
  }
  const uint32_t* pixels() const {
    settle();
    return pixels_.data();
  }

  // The shapes drawn onto the surface that wait to be blended into it (for the shapes' own
  // drawing code, which marks what they reach dirty as it adds them, and then calls
  // shapesWait).
  raster::PendingShapes& pendingShapes();
  void shapesWait() { unsettled_ = true; }
  // Blends the waiting shapes into the pixels; throws platform::Error when the rasteriser fails
  // on one.
  void settle() const {
    if (unsettled_) settleShapes();
  }

  // Blends one straight-alpha colour over the pixel at (x, y), source-over, with the source
  // alpha scaled by coverage (0..1). Outside the surface nothing happens.
  void blendPixel(int x, int y, uint32_t argb, double coverage = 1.0);

  // Source-over of straight-alpha src over dst; when opaqueTarget the result alpha is 0xFF.
  // Defined here so that the per-pixel loops of shapes, text and images can inline it.
  // The whole surface as a box.
  PixelBox bounds() const { return {0, 0, width_, height_}; }
  // Records that the pixels of the box (clipped to the surface) may have changed.
  void markDirty(const PixelBox& box) {
    const PixelBox b = box.intersected(bounds());
    if (b.empty()) return;
    dirty_ = dirty_.united(b);
    changes_ = changes_.united(b);
  }
  // Off, the whole surface counts as dirty at all times, so that every clear and copy touches
  // every pixel: the plain way, kept to check the tracked one against.
  void setTracking(bool on) {
    tracked_ = on;
    if (!on) dirty_ = bounds();
  }
  // Outside dirty() every pixel is settledColour().
  const PixelBox& dirty() const { return dirty_; }
  uint32_t settledColour() const { return settled_; }
  // The box written since the last call (the whole surface at first), and empties it: what the
  // presenter has to look at again. Bookkeeping of the one presenter, not of the picture.
  PixelBox takeChanges() const { return std::exchange(changes_, PixelBox{}); }

  static uint32_t blend(uint32_t dst, uint32_t src, bool opaqueTarget) {
    const uint32_t sa = src >> 24;
    if (sa == 0) return dst;
    if (sa == 255) return opaqueTarget ? (src | 0xFF000000u) : src;
    // Over an opaque pixel the weighted sum of blendUnder reduces to (s sa + d (255 - sa) + 127)
    // / 255 a channel (the two round alike for every whole sum), worked out for red and blue
    // side by side in 16-bit lanes: with t = X + 128, (t + (t >> 8)) >> 8 is that quotient.
    if (opaqueTarget || (dst >> 24) == 255) {
      const uint32_t ia = 255 - sa;
      uint32_t rb = (src & 0xFF00FFu) * sa + (dst & 0xFF00FFu) * ia + 0x800080u;
      rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
      uint32_t g = (src & 0xFF00u) * sa + (dst & 0xFF00u) * ia + 0x8000u;
      g = ((g + ((g >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
      return 0xFF000000u | rb | g;
    }
    return blendUnder(dst, src);
  }

 private:
  // blend over a pixel that is not opaque.
  static uint32_t blendUnder(uint32_t dst, uint32_t src);
  void settleShapes() const;

  int width_ = 0;
  int height_ = 0;
  bool transparent_ = true;
  std::vector<uint32_t> pixels_;
  uint32_t settled_ = 0;
  PixelBox dirty_;
  bool tracked_ = true;
  mutable PixelBox changes_;
  // The shapes that wait (kept, empty, once there were some: its buffers are used again), and
  // whether any may wait.
  std::unique_ptr<raster::PendingShapes> pending_;
  mutable bool unsettled_ = false;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace platform
