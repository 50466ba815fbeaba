#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lanthorn/bitmapFont/BitmapGlyphCollection.h"
#include "lanthorn/bitmapFont/BitmapGlyphFrame.h"
#include "platform/BitmapData.h"
#include "platform/Geom.h"

namespace platform {
class XmlDocument;
}

namespace lanthorn::bitmapFont {

class BitmapFont;
using BitmapFontPtr = std::shared_ptr<BitmapFont>;

// A bitmap font: an atlas picture plus one glyph frame per character code. Every font made is
// kept in a registry by name; the first font of a name stays registered.
class BitmapFont : public std::enable_shared_from_this<BitmapFont> {
  struct Token {};

 public:
  // Makes a font with the name and atlas and registers it under the name unless a font is
  // registered there already.
  static BitmapFontPtr create(const std::string& name, platform::BitmapDataPtr atlas);

  BitmapFont(Token, const std::string& name, platform::BitmapDataPtr atlas);
  virtual ~BitmapFont() = default;
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  int size = 0;        // nominal size
  int lineHeight = 0;  // height of a text line in atlas pixels
  bool bold = false;
  bool italic = false;
  std::string fontName;            // also the font's registry key; "" after dispose
  int minOffsetX = 0;              // the smallest horizontal glyph offset, never above 0
  int spaceWidth = 0;              // the advance of a blank
  platform::BitmapDataPtr bitmap;  // the atlas; null after dispose
  std::map<int, std::unique_ptr<BitmapGlyphFrame>> glyphs;  // by character code

  // The frame of a code, or null.
  BitmapGlyphFrame* glyph(int charCode) const;

  // Disposes the atlas and drops it, the frames and the name. The font stays registered.
  virtual void dispose();

  // Adds a frame unless the code has one already (the first frame of a code wins). The area is
  // clipped to the atlas (offsets move with a clipped left or top edge so the pixels stay
  // where they were); an area with no width or height left adds nothing.
  virtual void addGlyphFrame(int charCode, const platform::Rectangle& area, int xoffset = 0,
                             int yoffset = 0, int xadvance = 0);

  // A new glyph set of this font at the scale, tinted with color (0xAARRGGBB) when useColor.
  virtual BitmapGlyphCollectionPtr prepareGlyphs(double scale, uint32_t color, bool useColor = true,
                                                 bool smoothing = false);

  // --- the registry and the builders ---

  static inline std::map<std::string, BitmapFontPtr> fonts;
  // Scratch destination point of fromXNA.
  static inline platform::Point POINT;

  static constexpr int spaceCode = 32;
  static constexpr int tabCode = 9;
  static constexpr int newLineCode = 10;
  static constexpr const char* defaultFontKey = "defaultFontKey";
  // The 95 printable ASCII characters, blank to tilde, in code order.
  static constexpr std::string_view DEFAULT_GLYPHS =
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
      "abcdefghijklmnopqrstuvwxyz{|}~";
  // The built-in font: 96 records, each the glyph's character, one digit of width, one digit
  // of height, then width x height pixels "0" or "1" row by row.
  static const std::string_view defaultFontData;

  // The font registered under the key, or null.
  static BitmapFontPtr get(const std::string& key);
  // Registers the font under the key unless one is registered there.
  static void store(const std::string& key, BitmapFontPtr font);
  // Unregisters the font under the key and disposes it.
  static void remove(const std::string& key);
  // Disposes every registered font and empties the registry.
  static void clearFonts();

  // A font from an AngelCode BMFont description in XML form with its (only) page as the atlas.
  // Raises "Invalid font xml data!" for a char with no code, and the XML access errors for a
  // missing element or attribute.
  static BitmapFontPtr fromAngelCode(platform::BitmapDataPtr atlas,
                                     const platform::XmlDocument& description);

  // A font from a sheet of glyph boxes in rows on a key colour (the colour at (0, 0)). The
  // sheet is changed in place: the key colour, and secondColor when not 0, become transparent.
  static BitmapFontPtr fromXNA(const std::string& key, platform::BitmapDataPtr sheet,
                               std::string_view characters = DEFAULT_GLYPHS,
                               uint32_t secondColor = 0);

  // A font from a fixed grid of glyphSize cells inside region (the whole sheet when null; a
  // region given is adjusted in place to fit the sheet), cells spaced by spacing. Characters
  // left out are DEFAULT_GLYPHS.
  static BitmapFontPtr fromMonospace(const std::string& key, platform::BitmapDataPtr sheet,
                                     std::optional<std::string_view> characters,
                                     platform::Point glyphSize,
                                     platform::Rectangle* region = nullptr,
                                     platform::Point spacing = {0, 0});

  // The built-in font, built from defaultFontData on first use.
  static BitmapFontPtr getDefaultFont();

  // Sets every pixel whose 32-bit value equals color to newColor; returns the same picture.
  static platform::BitmapDataPtr replaceColor(platform::BitmapDataPtr bitmapData, uint32_t color,
                                              uint32_t newColor);
};

}  // namespace lanthorn::bitmapFont
