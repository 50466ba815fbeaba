#pragma once

#include "platform/BitmapData.h"
#include "platform/Geom.h"

namespace lanthorn::bitmapFont {

class BitmapFont;

// One glyph of a bitmap font: its area in the font's atlas, its offsets and its pen advance.
// The glyph's own picture is cut out of the atlas the first time it is asked for.
class BitmapGlyphFrame {
 public:
  explicit BitmapGlyphFrame(BitmapFont* owner) : parent(owner) {}
  virtual ~BitmapGlyphFrame() = default;
  BitmapGlyphFrame(const BitmapGlyphFrame&) = delete;
  BitmapGlyphFrame& operator=(const BitmapGlyphFrame&) = delete;

  // The font whose atlas holds the glyph; the font owns its frames.
  BitmapFont* parent;
  int charCode = 0;          // a Unicode code point
  int xoffset = 0;           // from the pen position to the picture's left edge
  int yoffset = 0;           // from the line top to the picture's top edge
  int xadvance = 0;          // pen advance after the glyph
  platform::Rectangle rect;  // the glyph's area in the atlas
  int tileID = 0;            // not used by the library

  // Drops the area and releases the cut picture.
  virtual void dispose();

  // The glyph's own picture: a transparent copy of its area of the atlas, made on first use
  // and kept.
  virtual platform::BitmapDataPtr get_bitmap();
  platform::BitmapDataPtr bitmap() { return get_bitmap(); }

 private:
  platform::BitmapDataPtr _bitmap;
};

}  // namespace lanthorn::bitmapFont
