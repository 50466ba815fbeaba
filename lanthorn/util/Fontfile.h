#pragma once

#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/Font.h"
#include "platform/Xml.h"

namespace lanthorn::bitmapFont {
class BitmapFont;
}

namespace lanthorn::util {

// One loaded font file: a bitmap font (an AngelCode description "data/fonts/" + name + "/" +
// name + ".fnt" with its page "..._0.png") when the description exists, else the TrueType font
// "data/fonts/" + name + "/" + name + ".ttf". Everything is loaded by the constructor.
class Fontfile {
 public:
  // Raises "ERROR: Cannot set font to \"name\", no TTF or Bitmap Font found." when neither
  // exists, and an "ERROR: " text naming the page picture when a description has none.
  explicit Fontfile(const std::string& name);

  // The bitmap font's name, or the family name the TrueType font reports.
  std::string typename_;
  std::shared_ptr<bitmapFont::BitmapFont> bitmapfont;
  std::shared_ptr<platform::XmlDocument> fontxml;
  // The page picture, whitened: every pixel whose colour is not black becomes opaque white,
  // every black pixel stays fully transparent.
  platform::BitmapDataPtr fontimage;
  platform::FontPtr font;
  std::string filename;
  // "bitmap" or "ttf".
  std::string type;

  // The whitened copy of a page picture.
  static platform::BitmapDataPtr whiten(const platform::BitmapData& page);
};

}  // namespace lanthorn::util
