/*
 * A prepared glyph owns its scaled picture, and dispose releases it once.
 */
#include "lanthorn/bitmapFont/BitmapGlyph.h"

namespace lanthorn::bitmapFont {

BitmapGlyph::BitmapGlyph(int code, platform::BitmapDataPtr image, int dx, int dy, int advance)
    : charCode(code),
      bitmap(std::move(image)),
      offsetX(dx),
      offsetY(dy),
      xAdvance(advance),
      rect(this->bitmap ? this->bitmap->rect() : platform::Rectangle{}) {}

void BitmapGlyph::dispose() {
  if (bitmap) {
    bitmap->dispose();
    bitmap.reset();
  }
}

}  // namespace lanthorn::bitmapFont
