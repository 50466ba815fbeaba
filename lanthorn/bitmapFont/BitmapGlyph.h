#pragma once

#include "platform/BitmapData.h"
#include "platform/Geom.h"

namespace lanthorn::bitmapFont {

// One glyph of a prepared glyph set: a scaled and tinted picture with its offsets and advance
// in output pixels.
class BitmapGlyph {
 public:
  BitmapGlyph(int charCode, platform::BitmapDataPtr bitmap, int offsetX = 0, int offsetY = 0,
              int xAdvance = 0);
  virtual ~BitmapGlyph() = default;
  BitmapGlyph(const BitmapGlyph&) = delete;
  BitmapGlyph& operator=(const BitmapGlyph&) = delete;

  int charCode;
  platform::BitmapDataPtr bitmap;  // owned by the glyph
  int offsetX;                     // from the pen position
  int offsetY;                     // from the line top
  int xAdvance;                    // pen advance after the glyph
  platform::Rectangle rect;        // the picture's own rectangle, taken when the glyph is made

  // Disposes the picture and drops it; rect and the numbers stay. A second call does nothing.
  virtual void dispose();
};

}  // namespace lanthorn::bitmapFont
