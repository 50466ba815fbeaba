#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DisplayObject.h"
#include "platform/Font.h"

namespace platform {

// The character format of a text field: the font's family name, its size in whole points (one
// point is one pixel), its colour 0xRRGGBB and whether it is bold.
struct TextFormat {
  TextFormat() = default;
  TextFormat(std::string fontName, int pointSize = 12, uint32_t colour = 0, bool isBold = false)
      : font(std::move(fontName)), size(pointSize), color(colour), bold(isBold) {}

  std::string font;
  int size = 12;
  uint32_t color = 0;
  bool bold = false;
};

namespace AntiAliasType {
inline constexpr int ADVANCED = 0;
inline constexpr int NORMAL = 1;
}  // namespace AntiAliasType

// A field of TrueType text, laid out and rasterised with FreeType.
//
// The font is the registered font of the default format's family (Font::find; fonts register
// when Assets::getFont loads them). The field is a box of width x height whose text starts
// kGutter pixels in from its top left corner; lines break at "\n", "\r" and "\r\n" only, and
// what falls outside the box is not drawn. Every line is ascent + descent of the font at the
// format's size high. The field always holds at least one line, so an empty field measures 0
// wide and one line high; a field whose family is not registered, or whose size is below 1,
// measures 0 by 0 and draws nothing. Sizes above kMaxSize are drawn at kMaxSize.
//
// Drawn as a display object, the text shows in the format's colour with the glyphs' coverage as
// alpha, mapped through the matrix (each target pixel centre maps back into the field and takes
// the nearest coverage value, or a bilinear mix with smoothing) and blended source-over.
class TextField : public DisplayObject {
 public:
  static constexpr int kGutter = 2;
  static constexpr int kMaxSize = 1000;

  TextField() = default;

  // Fonts are always looked up among the registered fonts; both values behave alike.
  bool embedFonts = false;
  bool selectable = true;
  int antiAliasType = AntiAliasType::NORMAL;

  const TextFormat& defaultTextFormat() const { return format_; }
  void setDefaultTextFormat(const TextFormat& format) { format_ = format; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }

  // The colour of the whole text (the default format's colour).
  uint32_t textColor() const { return format_.color; }
  void setTextColor(uint32_t colour) { format_.color = colour & 0xFFFFFF; }

  // The box, in the field's own pixels: setting it sizes the box, never scales the text.
  double width() const override { return boxWidth_ * scaleX; }
  double height() const override { return boxHeight_ * scaleY; }
  void setWidth(double w) override { boxWidth_ = w > 0 ? w : 0; }
  void setHeight(double h) override { boxHeight_ = h > 0 ? h : 0; }
  double contentWidth() const override { return boxWidth_; }
  double contentHeight() const override { return boxHeight_; }

  // The width of the widest line and the height of all lines, without the gutter.
  double textWidth() const;
  double textHeight() const;

  void renderTo(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                bool smoothing) const override;

 private:
  struct LayoutKey {
    std::string text;
    FontPtr font;
    int size = 0;
    bool bold = false;
    bool operator==(const LayoutKey&) const = default;
  };
  struct Layout {
    LayoutKey key;
    bool valid = false;
    double width = 0;
    double height = 0;
  };
  struct Mask {
    LayoutKey key;
    double boxWidth = -1, boxHeight = -1;
    bool valid = false;
    int x = 0, y = 0, w = 0, h = 0;  // where the coverage lies in the field
    std::vector<uint8_t> coverage;
  };

  LayoutKey currentKey() const;
  const Layout& layout() const;
  const Mask& mask() const;

  TextFormat format_;
  std::string text_;
  double boxWidth_ = 100;
  double boxHeight_ = 100;
  mutable Layout layout_;
  mutable Mask mask_;
};

}  // namespace platform
