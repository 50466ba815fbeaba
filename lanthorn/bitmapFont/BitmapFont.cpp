/*
 * Builds bitmap fonts and keeps a registry of them by name. Each builder (AngelCode XML, a sheet
 * of boxes on a key colour, a fixed grid, and the built-in data) first returns any font already
 * registered under its key. Otherwise it makes one through create, which registers it, and fills
 * it through addGlyphFrame, where the first frame of a code wins. remove and clearFonts dispose a
 * font's atlas and frames; prepareGlyphs hands the font to a glyph set that renders every frame at
 * one scale and colour.
 */
#include "lanthorn/bitmapFont/BitmapFont.h"

#include <algorithm>
#include <cmath>

#include "lanthorn/bitmapFont/Support.h"
#include "platform/Error.h"
#include "platform/Xml.h"

namespace lanthorn::bitmapFont {

using support::readInt;
using support::readIntOr0;
using support::truncToInt;
using support::Utf8Reader;

BitmapFontPtr BitmapFont::create(const std::string& name, platform::BitmapDataPtr atlas) {
  // Token is private, so fonts can only be made here and always sit in a shared_ptr, which
  // prepareGlyphs needs for shared_from_this. When the name is taken, the new font is still
  // returned but stays unregistered.
  auto font = std::make_shared<BitmapFont>(Token{}, name, std::move(atlas));
  store(name, font);
  return font;
}

BitmapFont::BitmapFont(Token, const std::string& name, platform::BitmapDataPtr atlas)
    : fontName(name), bitmap(std::move(atlas)) {}

BitmapGlyphFrame* BitmapFont::glyph(int charCode) const {
  const auto it = glyphs.find(charCode);
  return it == glyphs.end() ? nullptr : it->second.get();
}

void BitmapFont::dispose() {
  if (bitmap) bitmap->dispose();
  bitmap.reset();
  glyphs.clear();
  fontName.clear();
}

void BitmapFont::addGlyphFrame(int charCode, const platform::Rectangle& area, int xoffset,
                               int yoffset, int xadvance) {
  platform::Rectangle r = area;
  if (bitmap) {
    // Keep only the part of the area that lies on the atlas.
    const double left = std::max(r.x, 0.0);
    const double top = std::max(r.y, 0.0);
    const double right = std::min(r.right(), double(bitmap->width()));
    const double bottom = std::min(r.bottom(), double(bitmap->height()));
    // Example: an area at x -3, width 10, on a 100-wide atlas becomes x 0, width 7, and xoffset
    // grows by 3, so the kept pixels are drawn where they would have been.
    xoffset = truncToInt(xoffset + (left - r.x));
    yoffset = truncToInt(yoffset + (top - r.y));
    r = {left, top, right - left, bottom - top};
  }
  // The negated comparisons also reject a NaN width or height.
  if (!(r.width > 0) || !(r.height > 0)) return;
  // A later frame for a code already present is ignored.
  if (glyphs.count(charCode)) return;
  auto frame = std::make_unique<BitmapGlyphFrame>(this);
  frame->charCode = charCode;
  frame->xoffset = xoffset;
  frame->yoffset = yoffset;
  frame->xadvance = xadvance;
  frame->rect = r;
  glyphs.emplace(charCode, std::move(frame));
}

BitmapGlyphCollectionPtr BitmapFont::prepareGlyphs(double scale, uint32_t color, bool useColor,
                                                   bool smoothing) {
  return std::make_shared<BitmapGlyphCollection>(shared_from_this(), scale, color, useColor,
                                                 smoothing);
}

BitmapFontPtr BitmapFont::get(const std::string& key) {
  const auto it = fonts.find(key);
  return it == fonts.end() ? nullptr : it->second;
}

void BitmapFont::store(const std::string& key, BitmapFontPtr font) {
  // The first font stored under a key stays; later ones are not kept.
  if (!fonts.count(key)) fonts.emplace(key, std::move(font));
}

void BitmapFont::remove(const std::string& key) {
  const auto it = fonts.find(key);
  if (it == fonts.end()) return;
  // Holding a reference before erasing keeps the font alive through dispose even when the registry
  // held the last one.
  const BitmapFontPtr font = it->second;
  fonts.erase(it);
  if (font) font->dispose();
}

void BitmapFont::clearFonts() {
  for (const auto& [key, font] : fonts) {
    if (font) font->dispose();
  }
  fonts = {};
}

namespace {

// The character a "letter" attribute names.
std::string mapLetter(const std::string& letter) {
  // Maps the names for a blank and for the XML entities; any other string is passed on unchanged
  // and its first code point is used.
  if (letter == "space") return " ";
  if (letter == "&quot;") return "\"";
  if (letter == "&amp;") return "&";
  if (letter == "&gt;") return ">";
  if (letter == "&lt;") return "<";
  return letter;
}

}  // namespace

BitmapFontPtr BitmapFont::fromAngelCode(platform::BitmapDataPtr atlas,
                                        const platform::XmlDocument& description) {
  const platform::XmlElement root = description.firstElement();
  const platform::XmlElement info = root.child("info");
  const std::string face = info.attribute("face");
  // A face already registered is returned as it is, and the atlas passed in is not used.
  if (BitmapFontPtr known = get(face)) return known;

  const BitmapFontPtr font = create(face, std::move(atlas));
  // The base line height comes from the common element and is raised by the glyphs below.
  font->lineHeight = readIntOr0(root.child("common").attribute("lineHeight"));
  font->size = readIntOr0(info.attribute("size"));
  font->fontName = info.attribute("face");
  font->bold = readInt(info.attribute("bold")) != std::optional<int>(0);
  font->italic = readInt(info.attribute("italic")) != std::optional<int>(0);

  for (const platform::XmlElement& ch : root.child("chars").children("char")) {
    const platform::Rectangle area{
        double(readIntOr0(ch.attribute("x"))), double(readIntOr0(ch.attribute("y"))),
        double(readIntOr0(ch.attribute("width"))), double(readIntOr0(ch.attribute("height")))};
    const int xoffset = ch.hasAttribute("xoffset") ? readIntOr0(ch.attribute("xoffset")) : 0;
    const int yoffset = ch.hasAttribute("yoffset") ? readIntOr0(ch.attribute("yoffset")) : 0;
    const int xadvance = ch.hasAttribute("xadvance") ? readIntOr0(ch.attribute("xadvance")) : 0;
    // minOffsetX starts at 0 and only decreases.
    font->minOffsetX = std::min(font->minOffsetX, xoffset);

    int code = -1;
    if (ch.hasAttribute("letter")) {
      code = support::firstCodePoint(mapLetter(ch.attribute("letter")));
    } else if (ch.hasAttribute("id")) {
      code = readIntOr0(ch.attribute("id"));
    }
    // A char with neither a letter nor an id attribute leaves code at -1.
    if (code == -1) throw platform::Error("Invalid font xml data!");

    font->addGlyphFrame(code, area, xoffset, yoffset, xadvance);
    // Example: with a common lineHeight of 20, a glyph 18 high at yoffset 4 raises it to 22. The
    // blank only sets spaceWidth, from its advance.
    if (code == spaceCode) {
      font->spaceWidth = xadvance;
    } else {
      // Summed as reals and clamped: extreme heights and offsets cannot overflow.
      font->lineHeight = std::max(font->lineHeight, truncToInt(area.height + yoffset));
    }
  }
  return font;
}

BitmapFontPtr BitmapFont::fromXNA(const std::string& key, platform::BitmapDataPtr sheet,
                                  std::string_view characters, uint32_t secondColor) {
  if (BitmapFontPtr known = get(key)) return known;
  const BitmapFontPtr font = create(key, sheet);
  // A null sheet gives a registered font with no glyphs.
  if (!sheet) return font;
  platform::BitmapData& bmp = *sheet;

  const uint32_t keyColor = bmp.getPixel(0, 0);
  // Counts code points, so the scan stops once every character has its box.
  int remaining = support::utf8Length(characters);
  Utf8Reader reader(characters);
  const int width = bmp.width();
  const int height = bmp.height();

  for (int y = 0; y < height && remaining > 0;) {
    int rowHeight = 0;
    for (int x = 0; x < width && remaining > 0;) {
      if (bmp.getPixel(x, y) == keyColor) {
        ++x;
        continue;
      }
      // The box runs right and down to the first key-colour pixel or the sheet's edge.
      int w = 0;
      while (x + w < width && bmp.getPixel(x + w, y) != keyColor) ++w;
      // The height is measured down the box's left column only.
      int h = 0;
      while (y + h < height && bmp.getPixel(x, y + h) != keyColor) ++h;
      const int code = reader.next().code;
      font->addGlyphFrame(code, platform::Rectangle{double(x), double(y), double(w), double(h)}, 0,
                          0, w);
      if (code == spaceCode) font->spaceWidth = w;
      rowHeight = std::max(rowHeight, h);
      font->size = std::max(font->size, h);
      --remaining;
      // Skips the box and the one key-colour pixel after it.
      x += w + 1;
    }
    // The next row starts below the tallest box of this row plus one key-colour line.
    y += rowHeight + 1;
  }
  font->lineHeight = font->size;

  POINT = {0, 0};
  // The key colour becomes transparent only after the scan, because the scan needs it to find the
  // boxes.
  bmp.thresholdEquals(bmp.getPixel32(0, 0), 0);
  if (secondColor != 0) bmp.thresholdEquals(secondColor, 0);
  return font;
}

BitmapFontPtr BitmapFont::fromMonospace(const std::string& key, platform::BitmapDataPtr sheet,
                                        std::optional<std::string_view> characters,
                                        platform::Point glyphSize, platform::Rectangle* region,
                                        platform::Point spacing) {
  if (BitmapFontPtr known = get(key)) return known;
  const std::string_view chars = characters.value_or(DEFAULT_GLYPHS);
  platform::Rectangle whole = sheet ? sheet->rect() : platform::Rectangle{};
  // A region that is given is adjusted in place, so the caller sees the fitted rectangle.
  platform::Rectangle& r = region ? *region : whole;
  if (sheet) {
    // Example: on a 128-wide sheet, a region at x 16 with width 0 gets width 112.
    if (r.width == 0 || r.right() > sheet->width()) r.width = sheet->width() - r.x;
    if (r.height == 0 || r.bottom() > sheet->height()) r.height = sheet->height() - r.y;
  }
  const int regionX = truncToInt(r.x), regionY = truncToInt(r.y);
  const int regionW = truncToInt(r.width), regionH = truncToInt(r.height);
  const int cellW = truncToInt(glyphSize.x), cellH = truncToInt(glyphSize.y);
  const int spaceX = truncToInt(spacing.x), spaceY = truncToInt(spacing.y);

  // Cells that do not advance make a single column or row.
  const auto count = [](int extent, int cell, int gap) {
    // Example: a region 100 wide with 8-wide cells and a gap of 2 gives truncation of 102 / 10,
    // that is 10 columns.
    if (cell == 0 || cell + gap <= 0) return 1;
    return truncToInt((double(extent) + gap) / (double(cell) + gap));
  };
  const int columns = count(regionW, cellW, spaceX);
  const int rows = count(regionH, cellH, spaceY);

  const BitmapFontPtr font = create(key, sheet);
  font->spaceWidth = cellW;
  font->size = font->lineHeight = cellH;

  Utf8Reader reader(chars);
  // The limit counts bytes of the characters, and the grid stops at whichever comes first, that
  // count or its last cell.
  const size_t limit = chars.size();
  size_t given = 0;
  for (int row = 0; row < rows && given < limit; ++row) {
    for (int col = 0; col < columns && given < limit; ++col) {
      // Once the characters run out, further cells get code 0; addGlyphFrame keeps only the first
      // of them.
      const int code = reader.done() ? 0 : reader.next().code;
      // Example: column 3 with 8-wide cells and a gap of 2 starts 30 pixels right of the region.
      const platform::Rectangle cell{double(regionX) + double(col) * (cellW + spaceX),
                                     double(regionY) + double(row) * (cellH + spaceY),
                                     double(cellW), double(cellH)};
      font->addGlyphFrame(code, cell, 0, 0, cellW);
      ++given;
    }
  }
  return font;
}

BitmapFontPtr BitmapFont::getDefaultFont() {
  if (BitmapFontPtr known = get(defaultFontKey)) return known;
  // The opaque grey fill is the key colour that fromXNA reads at (0, 0).
  auto sheet = std::make_shared<platform::BitmapData>(700, 9, true, 0xFF888888);
  std::string characters;
  const std::string_view data = defaultFontData;
  size_t pos = 0;
  // Each record takes its three header bytes plus width times height pixel bytes; k is its slot on
  // the sheet.
  for (int k = 0; pos + 3 <= data.size(); ++k) {
    characters += data[pos];
    const int w = data[pos + 1] - '0';
    const int h = data[pos + 2] - '0';
    pos += 3;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const bool set = data[pos++] == '1';
        // Record k goes to x 1 + 7k, y 1, leaving row 0 and column 0 grey. Clear pixels are
        // written as 0 rather than grey, so fromXNA sees each record as one box.
        sheet->setPixel32(1 + 7 * k + col, 1 + row, set ? 0xFFFFFFFF : 0);
      }
    }
  }
  return fromXNA(defaultFontKey, sheet, characters);
}

platform::BitmapDataPtr BitmapFont::replaceColor(platform::BitmapDataPtr bitmapData, uint32_t color,
                                                 uint32_t newColor) {
  // A null picture is returned as it is.
  if (!bitmapData) return bitmapData;
  bitmapData->lock();
  for (int y = 0; y < bitmapData->height(); ++y) {
    for (int x = 0; x < bitmapData->width(); ++x) {
      // The match compares the whole 32-bit value, alpha included.
      if (bitmapData->getPixel32(x, y) == color) bitmapData->setPixel32(x, y, newColor);
    }
  }
  bitmapData->unlock();
  return bitmapData;
}

}  // namespace lanthorn::bitmapFont
