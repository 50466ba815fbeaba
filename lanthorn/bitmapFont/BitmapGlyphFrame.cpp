#include "lanthorn/bitmapFont/BitmapGlyphFrame.h"

#include <algorithm>
#include <memory>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/Support.h"

namespace lanthorn::bitmapFont {

void BitmapGlyphFrame::dispose() {
  rect = {};
  if (_bitmap) {
    _bitmap->dispose();
    _bitmap.reset();
  }
}

platform::BitmapDataPtr BitmapGlyphFrame::get_bitmap() {
  if (_bitmap) return _bitmap;
  // Frames are added only with an area of at least one pixel; a disposed frame still answers
  // with a (blank) picture of one pixel.
  const int w = std::max(1, support::ceilInt(rect.width));
  const int h = std::max(1, support::ceilInt(rect.height));
  _bitmap = std::make_shared<platform::BitmapData>(w, h, true, 0);
  if (parent && parent->bitmap) {
    _bitmap->copyPixels(*parent->bitmap, rect, platform::Point{0, 0});
  }
  return _bitmap;
}

}  // namespace lanthorn::bitmapFont
