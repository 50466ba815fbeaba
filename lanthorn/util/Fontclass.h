#pragma once

#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/TextField.h"

namespace lanthorn::bitmapFont {
class BitmapTextField;
}

namespace lanthorn::util {

// One typeface: a font at one size, with the text field that lays out and measures its text.
// A bitmap font's one typeface serves every size (its field stays at size 1); a TrueType font
// has one per size.
class Fontclass {
 public:
  Fontclass(const std::string& name, double size);
  virtual ~Fontclass() = default;
  Fontclass(const Fontclass&) = delete;
  Fontclass& operator=(const Fontclass&) = delete;

  std::shared_ptr<bitmapFont::BitmapTextField> tf_bitmap;
  std::shared_ptr<platform::TextField> tf_ttf;
  // A transparent picture the size of the logical screen.
  platform::BitmapDataPtr tfbitmap;
  std::string name;
  // "bitmap" or "ttf".
  std::string type;
  double size = 0;
  // The height of one line of a bitmap font at size 1; 0 for a TrueType typeface.
  double height = 0;

  virtual void loadbitmapfont(const std::string& name, double size);
  virtual void loadttffont(const std::string& name, double size);
  virtual void clearbitmap();
};

}  // namespace lanthorn::util
