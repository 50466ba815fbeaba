#include "lanthorn/bitmapFont/BitmapGlyph.h"

namespace lanthorn::bitmapFont {

BitmapGlyph::BitmapGlyph(int charCode, platform::BitmapDataPtr bitmap, int offsetX, int offsetY,
                         int xAdvance)
    : charCode(charCode),
      bitmap(std::move(bitmap)),
      offsetX(offsetX),
      offsetY(offsetY),
      xAdvance(xAdvance),
      rect(this->bitmap ? this->bitmap->rect() : platform::Rectangle{}) {}

void BitmapGlyph::dispose() {
  if (bitmap) {
    bitmap->dispose();
    bitmap.reset();
  }
}

}  // namespace lanthorn::bitmapFont
