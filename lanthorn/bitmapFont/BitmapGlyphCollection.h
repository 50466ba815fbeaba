#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "lanthorn/bitmapFont/BitmapGlyph.h"

namespace lanthorn::bitmapFont {

class BitmapFont;

// One bitmap font rendered once at one scale and in one colour: every glyph frame of the font
// becomes a BitmapGlyph with its own picture. Made by BitmapFont::prepareGlyphs.
class BitmapGlyphCollection {
 public:
  // The colour an untinted set reports: -1 as a 32-bit integer.
  static constexpr uint32_t kUntinted = 0xFFFFFFFFu;

  // Prepares the glyphs at once (with the given smoothing). color is 0xAARRGGBB; a colour
  // without its alpha byte tints to fully transparent.
  BitmapGlyphCollection(std::shared_ptr<BitmapFont> font, double scale, uint32_t color,
                        bool useColor = true, bool smoothing = false);
  virtual ~BitmapGlyphCollection() = default;
  BitmapGlyphCollection(const BitmapGlyphCollection&) = delete;
  BitmapGlyphCollection& operator=(const BitmapGlyphCollection&) = delete;

  double minOffsetX = 0;  // the font's minOffsetX times scale
  std::map<int, std::shared_ptr<BitmapGlyph>> glyphMap;
  std::vector<std::shared_ptr<BitmapGlyph>> glyphs;  // every glyph made, in the order made
  uint32_t color;                    // the tint, kUntinted when the set is not tinted
  double scale;                      // font pixels to output pixels
  double spaceWidth = 0;             // the font's spaceWidth times scale, not rounded
  std::shared_ptr<BitmapFont> font;  // the font the set was made from (not disposed by the set)

  // Renders the font's frames into glyphs; a second call adds a second glyph per frame to
  // glyphs and replaces the entries of glyphMap.
  virtual void prepareGlyphs(bool smoothing = false);

  // Disposes every glyph, then drops the glyphs, the map and the font.
  virtual void dispose();
};

using BitmapGlyphCollectionPtr = std::shared_ptr<BitmapGlyphCollection>;

}  // namespace lanthorn::bitmapFont
