/*
 * A glyph set renders each frame of one font once, scaled by scale and tinted. Each frame's
 * picture is drawn through one matrix and one colour transform into a new transparent picture, and
 * its offsets and advance are scaled and rounded up. The set can be looked up by code through
 * glyphMap.
 */
#include "lanthorn/bitmapFont/BitmapGlyphCollection.h"

#include <algorithm>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/Support.h"
#include "platform/Geom.h"

namespace lanthorn::bitmapFont {

using support::ceilInt;

BitmapGlyphCollection::BitmapGlyphCollection(std::shared_ptr<BitmapFont> glyphFont,
                                             double glyphScale, uint32_t tint, bool useColor,
                                             bool smoothing)
    : color(useColor ? tint : kUntinted), scale(glyphScale), font(std::move(glyphFont)) {
  if (this->font) minOffsetX = scale * this->font->minOffsetX;
  // This class's own version runs; from a constructor, an override in a subclass is never reached.
  BitmapGlyphCollection::prepareGlyphs(smoothing);
}

void BitmapGlyphCollection::prepareGlyphs(bool smoothing) {
  if (!font) return;
  platform::Matrix matrix;
  matrix.identity();
  matrix.scale(scale, scale);

  platform::ColorTransform colorTransform;
  // Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255.
  colorTransform.redMultiplier = double((color >> 16) & 0xFF) / 255;
  colorTransform.greenMultiplier = double((color >> 8) & 0xFF) / 255;
  colorTransform.blueMultiplier = double(color & 0xFF) / 255;
  colorTransform.alphaMultiplier = double(color >> 24) / 255;

  spaceWidth = scale * font->spaceWidth;

  for (const auto& [code, frame] : font->glyphs) {
    const platform::BitmapDataPtr picture = frame->bitmap();
    // Example: a 5-pixel-wide frame at scale 1.5 gets 8 pixels; a glyph is never less than 1 pixel
    // wide or high.
    const int w = std::max(1, ceilInt(picture->width() * scale));
    const int h = std::max(1, ceilInt(picture->height() * scale));
    auto glyphPicture = std::make_shared<platform::BitmapData>(w, h, true, 0);
    glyphPicture->draw(*picture, &matrix, &colorTransform, smoothing);
    auto glyph = std::make_shared<BitmapGlyph>(
        frame->charCode, std::move(glyphPicture), ceilInt(frame->xoffset * scale),
        ceilInt(frame->yoffset * scale), ceilInt(frame->xadvance * scale));
    glyphs.push_back(glyph);
    glyphMap[glyph->charCode] = glyph;
  }
}

void BitmapGlyphCollection::dispose() {
  for (const auto& glyph : glyphs) glyph->dispose();
  glyphs.clear();
  glyphMap.clear();
  font.reset();
}

}  // namespace lanthorn::bitmapFont
