#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/BitmapGlyphCollection.h"
#include "lanthorn/bitmapFont/TextBorderStyle.h"
#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"
#include "platform/Geom.h"

namespace lanthorn::bitmapFont {

// A display object showing text set in a bitmap font: a Sprite whose one child Bitmap shows
// the rendered text. Property setters mark what must be redone (glyphs, layout, picture) and,
// while updateImmediately is on (the default), redo it before they return.
//
// Colours are 0xAARRGGBB: a colour given without its alpha byte is fully transparent.
// Strings are UTF-8 and are walked code point by code point; a code point the font has no
// glyph for measures 0 and draws nothing. 32 is a space, 9 a tab, 10 a line break.
class BitmapTextField : public platform::Sprite {
 public:
  // A null font is the built-in default font; an empty pixel snapping is "auto".
  explicit BitmapTextField(BitmapFontPtr font = nullptr, const std::string& text = "",
                           const std::string& pixelSnapping = "", bool smoothing = false);
  ~BitmapTextField() override = default;

  // --- properties ---
  const BitmapFontPtr& font() const { return font_; }
  const std::string& text() const { return text_; }
  const std::string& alignment() const { return alignment_; }  // "left", "center", "right"
  int lineSpacing() const { return lineSpacing_; }
  int letterSpacing() const { return letterSpacing_; }
  bool autoUpperCase() const { return autoUpperCase_; }
  bool wordWrap() const { return wordWrap_; }
  bool wrapByWord() const { return wrapByWord_; }
  bool autoSize() const { return autoSize_; }
  int padding() const { return padding_; }
  int numSpacesInTab() const { return numSpacesInTab_; }
  uint32_t textColor() const { return textColor_; }
  bool useTextColor() const { return useTextColor_; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  uint32_t borderColor() const { return borderColor_; }
  double borderSize() const { return borderSize_; }
  double borderQuality() const { return borderQuality_; }
  bool background() const { return background_; }
  uint32_t backgroundColor() const { return backgroundColor_; }
  bool multiLine() const { return multiLine_; }
  double size() const { return size_; }
  bool smoothing() const { return smoothing_; }
  bool updateImmediately() const { return updateImmediately_; }

  // Computed on every read.
  double textWidth() { return get_textWidth(); }  // the widest line
  double textHeight() const { return get_textHeight(); }
  double lineHeight() const { return get_lineHeight(); }
  int numLines() const { return get_numLines(); }

  // Offset of the shadow border.
  platform::Point shadowOffset{1, 1};

  // The largest picture the field makes, in pixels a side: what lies beyond is cut off, while
  // the measures (textWidth, textHeight, getStringWidth) still count the whole text. At first
  // the largest square a picture may be; the text module holds them to what its screen can
  // show. They take effect at the next redraw.
  static constexpr int kMaxPictureSide = 8192;
  int maxPictureWidth = kMaxPictureSide;
  int maxPictureHeight = kMaxPictureSide;

  // The laid-out lines and the picture the child bitmap shows.
  const std::vector<std::string>& lines() const { return _lines; }
  const platform::BitmapDataPtr& bitmapData() const { return _bitmapData; }

  // --- operations, in declaration order ---
  virtual void dispose();
  virtual void forceGraphicUpdate();
  virtual void checkImmediateChanges();
  virtual void checkPendingChanges();
  virtual uint32_t set_textColor(uint32_t value);
  virtual bool set_useTextColor(bool value);
  virtual std::string set_text(const std::string& value);

  // The width of line `lineIndex` with the start offset; 0 outside the lines.
  virtual double getLineWidth(int lineIndex);
  // The width in whole pixels of a string at the field's size (the start offset only when
  // includeStartOffset).
  virtual double getStringWidth(const std::string& str, bool includeStartOffset = true);

  // Sets the border style, colour, size and quality at once; a shadow gets the offset
  // (borderSize, borderSize).
  virtual void setBorderStyle(TextBorderStyle style, uint32_t color = 0xFFFFFFFF, double size = 1.0,
                              double quality = 1.0);
  virtual std::string set_alignment(const std::string& value);
  virtual bool set_multiLine(bool value);
  virtual BitmapFontPtr set_font(BitmapFontPtr value);
  virtual int set_lineSpacing(int value);
  virtual int set_letterSpacing(int value);
  virtual bool set_autoUpperCase(bool value);
  virtual bool set_wordWrap(bool value);
  virtual bool set_wrapByWord(bool value);
  virtual bool set_autoSize(bool value);
  virtual double set_size(double value);
  virtual int set_padding(int value);
  virtual int set_numSpacesInTab(int value);
  virtual bool set_background(bool value);
  virtual uint32_t set_backgroundColor(uint32_t value);
  virtual TextBorderStyle set_borderStyle(TextBorderStyle value);
  virtual uint32_t set_borderColor(uint32_t value);
  virtual double set_borderSize(double value);
  virtual double set_borderQuality(double value);
  virtual int get_numLines() const;
  virtual double get_textWidth();
  virtual double get_textHeight() const;
  virtual double get_lineHeight() const;
  virtual bool set_updateImmediately(bool value);
  virtual bool set_smoothing(bool value);

  // The display object's width: a whole number of at least 1 that lasts while autoSize is off.
  virtual double set_width(double value);
  void setWidth(double w) override { set_width(w); }

 protected:
  // A setter's common case: a property that differs from the new value takes it, raises its
  // pending flag and runs the cycle when updates are immediate.
  template <class T>
  void change(T& property, const T& value, bool& pending) {
    if (property == value) return;
    property = value;
    pending = true;
    checkImmediateChanges();
  }

  // Layout and drawing, normally run only by the pending-change cycle.
  virtual void updateText();
  virtual void computeTextSize();
  virtual void cutLines();
  virtual void wrap();
  virtual void splitLineIntoWords(const std::string& line, std::vector<std::string>& words);
  virtual void wrapLineByWord(const std::vector<std::string>& words,
                              std::vector<std::string>& lines);
  virtual void wrapLineByCharacter(const std::vector<std::string>& words,
                                   std::vector<std::string>& lines);
  virtual void updateGraphic();
  virtual void blitLine(const std::string& line, const BitmapGlyphCollection* glyphs, int x, int y);
  virtual void updateTextGlyphs();
  virtual void updateBorderGlyphs();

  // Property storage.
  BitmapFontPtr font_;
  std::string text_;
  std::string alignment_ = "left";
  int lineSpacing_ = 0;
  int letterSpacing_ = 0;
  bool autoUpperCase_ = false;
  bool wordWrap_ = true;
  bool wrapByWord_ = true;
  bool autoSize_ = true;
  int padding_ = 0;
  int numSpacesInTab_ = 4;
  uint32_t textColor_ = 0xFFFFFFFF;
  bool useTextColor_ = false;
  TextBorderStyle borderStyle_ = TextBorderStyle::NONE;
  uint32_t borderColor_ = 0xFF000000;
  double borderSize_ = 1.0;
  double borderQuality_ = 0.0;
  bool background_ = false;
  uint32_t backgroundColor_ = 0;
  bool multiLine_ = true;
  double size_ = 1.0;
  bool smoothing_ = false;
  bool updateImmediately_ = true;

  std::vector<std::string> _lines;
  std::vector<double> _linesWidth;  // rebuilt whenever textWidth is read
  std::string _tabSpaces = "    ";  // always numSpacesInTab blanks

  bool _pendingTextChange = true;
  bool _pendingGraphicChange = true;
  bool _pendingTextGlyphsChange = true;
  bool _pendingBorderGlyphsChange = false;

  int _fieldWidth = 1;
  int _fieldHeight = 1;

  std::unique_ptr<platform::Bitmap> _bitmap;  // the one child
  platform::BitmapDataPtr _bitmapData;        // the picture
  BitmapGlyphCollectionPtr textGlyphs;
  BitmapGlyphCollectionPtr borderGlyphs;
  platform::Point _point;  // scratch position of every glyph copy

  bool disposed_ = false;
};

using BitmapTextFieldPtr = std::shared_ptr<BitmapTextField>;

}  // namespace lanthorn::bitmapFont
