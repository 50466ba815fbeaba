/*
 * Lays out and draws a text field set in a bitmap font. Setters store a property and raise one of
 * four pending flags; checkPendingChanges then rebuilds, in a fixed order, the text glyph set, the
 * border glyph set, the line layout (updateText, then wrap or cutLines) and finally the picture
 * (updateGraphic). Layout fills _lines, and computeTextSize turns them into the field size while
 * refreshing _linesWidth, which updateGraphic reads to place each line. Drawing copies glyphs line
 * by line through blitLine, all borders first and the text over them.
 */
#include "lanthorn/bitmapFont/BitmapTextField.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "lanthorn/bitmapFont/Support.h"

namespace lanthorn::bitmapFont {

using support::ceilInt;
using support::truncToInt;
using support::Utf8Reader;

namespace {

constexpr int kSpace = BitmapFont::spaceCode;
constexpr int kTab = BitmapFont::tabCode;
constexpr int kHyphen = 45;

// std::abs(INT_MIN) overflows, so the one value without a positive counterpart is mapped to
// INT_MAX.
int absInt(int v) {
  return v == INT_MIN ? INT_MAX : std::abs(v);
}

// Narrows a 64-bit layout value to int by saturating, not wrapping: 3000000000 becomes INT_MAX.
int clampToInt(int64_t v) {
  return int(std::clamp<int64_t>(v, int64_t(INT_MIN), int64_t(INT_MAX)));
}

bool isBlank(int code) {
  return code == kSpace || code == kTab;
}

}  // namespace

// Each setter below may already run the pending-change cycle, since updates are immediate by
// default; set_font comes before set_text so the layout always has a font to measure with.
BitmapTextField::BitmapTextField(BitmapFontPtr font, const std::string& text,
                                 const std::string& pixelSnapping, bool smoothing) {
  shadowOffset = {1, 1};
  const std::string snapping =
      pixelSnapping.empty() ? platform::PixelSnapping::AUTO : pixelSnapping;
  _bitmapData = std::make_shared<platform::BitmapData>(_fieldWidth, _fieldHeight, true, 0);
  _bitmap = std::make_unique<platform::Bitmap>(_bitmapData);
  _bitmap->pixelSnapping = snapping;
  addChild(_bitmap.get());
  _point = {0, 0};
  if (!font) font = BitmapFont::getDefaultFont();
  set_font(std::move(font));
  set_text(text);
  set_smoothing(smoothing);
}

// --- the pending-change cycle ---

void BitmapTextField::dispose() {
  // Turning immediate updates off first keeps the releases below from triggering a redraw midway
  // through teardown.
  set_updateImmediately(false);
  _lines.clear();
  _linesWidth.clear();
  shadowOffset = {};
  _point = {};
  if (textGlyphs) {
    textGlyphs->dispose();
    textGlyphs.reset();
  }
  if (borderGlyphs) {
    borderGlyphs->dispose();
    borderGlyphs.reset();
  }
  if (_bitmap) {
    removeChild(_bitmap.get());
    _bitmap.reset();
  }
  if (_bitmapData) {
    _bitmapData->dispose();
    _bitmapData.reset();
  }
  // From here on checkPendingChanges returns at once, so later setter calls only store values.
  disposed_ = true;
}

void BitmapTextField::forceGraphicUpdate() {
  _pendingGraphicChange = true;
  checkPendingChanges();
}

void BitmapTextField::checkImmediateChanges() {
  if (updateImmediately_) checkPendingChanges();
}

// Glyph sets are rebuilt before layout and layout before drawing, because updateGraphic reads
// both; each earlier step raises _pendingGraphicChange itself.
void BitmapTextField::checkPendingChanges() {
  // A disposed field has nothing left to lay out or draw into.
  if (disposed_) return;
  if (_pendingTextGlyphsChange) updateTextGlyphs();
  if (_pendingBorderGlyphsChange) updateBorderGlyphs();
  if (_pendingTextChange) {
    updateText();
    _pendingGraphicChange = true;
  }
  if (_pendingGraphicChange) updateGraphic();
}

// --- setters ---

uint32_t BitmapTextField::set_textColor(uint32_t value) {
  change(textColor_, value, _pendingTextGlyphsChange);
  return textColor_;
}

bool BitmapTextField::set_useTextColor(bool value) {
  change(useTextColor_, value, _pendingTextGlyphsChange);
  return useTextColor_;
}

std::string BitmapTextField::set_text(const std::string& value) {
  change(text_, value, _pendingTextChange);
  return value;
}

std::string BitmapTextField::set_alignment(const std::string& value) {
  change(alignment_, value, _pendingGraphicChange);
  return alignment_;
}

bool BitmapTextField::set_multiLine(bool value) {
  change(multiLine_, value, _pendingTextChange);
  return multiLine_;
}

BitmapFontPtr BitmapTextField::set_font(BitmapFontPtr value) {
  // A null font is ignored and returned unchanged; a new font invalidates glyphs, borders and
  // layout alike.
  if (value && value != font_) {
    font_ = value;
    _pendingTextChange = true;
    _pendingTextGlyphsChange = true;
    _pendingBorderGlyphsChange = true;
    checkImmediateChanges();
  }
  return value;
}

int BitmapTextField::set_lineSpacing(int value) {
  if (lineSpacing_ != value) {
    // The stored spacing is the magnitude, so -3 is kept as 3.
    lineSpacing_ = absInt(value);
    _pendingGraphicChange = true;
    checkImmediateChanges();
  }
  return lineSpacing_;
}

int BitmapTextField::set_letterSpacing(int value) {
  // The magnitude is taken before comparing, so switching from 3 to -3 changes nothing.
  value = absInt(value);
  if (letterSpacing_ != value) {
    letterSpacing_ = value;
    _pendingTextChange = true;
    checkImmediateChanges();
  }
  return letterSpacing_;
}

bool BitmapTextField::set_autoUpperCase(bool value) {
  change(autoUpperCase_, value, _pendingTextChange);
  return autoUpperCase_;
}

bool BitmapTextField::set_wordWrap(bool value) {
  change(wordWrap_, value, _pendingTextChange);
  return wordWrap_;
}

bool BitmapTextField::set_wrapByWord(bool value) {
  change(wrapByWord_, value, _pendingTextChange);
  return wrapByWord_;
}

bool BitmapTextField::set_autoSize(bool value) {
  change(autoSize_, value, _pendingTextChange);
  return autoSize_;
}

double BitmapTextField::set_size(double value) {
  // Size is kept non-negative; a size of 0 leaves the picture filled with the background only.
  const double magnitude = std::abs(value);
  if (size_ != magnitude) {
    size_ = magnitude;
    _pendingTextChange = true;
    _pendingTextGlyphsChange = true;
    _pendingBorderGlyphsChange = true;
    checkImmediateChanges();
  }
  return value;
}

int BitmapTextField::set_padding(int value) {
  change(padding_, value, _pendingTextChange);
  return padding_;
}

int BitmapTextField::set_numSpacesInTab(int value) {
  // Zero or negative tab widths are ignored; the returned value is the argument either way.
  if (value > 0 && numSpacesInTab_ != value) {
    numSpacesInTab_ = value;
    _tabSpaces.assign(size_t(value), ' ');
    _pendingTextChange = true;
    checkImmediateChanges();
  }
  return value;
}

bool BitmapTextField::set_background(bool value) {
  change(background_, value, _pendingGraphicChange);
  return background_;
}

uint32_t BitmapTextField::set_backgroundColor(uint32_t value) {
  change(backgroundColor_, value, _pendingGraphicChange);
  return backgroundColor_;
}

TextBorderStyle BitmapTextField::set_borderStyle(TextBorderStyle value) {
  change(borderStyle_, value, _pendingBorderGlyphsChange);
  return borderStyle_;
}

uint32_t BitmapTextField::set_borderColor(uint32_t value) {
  change(borderColor_, value, _pendingBorderGlyphsChange);
  return borderColor_;
}

double BitmapTextField::set_borderSize(double value) {
  if (borderSize_ != value) {
    borderSize_ = value;
    // Without a border nothing on screen depends on the size, so only the value is stored.
    if (borderStyle_ != TextBorderStyle::NONE) _pendingGraphicChange = true;
    checkImmediateChanges();
  }
  return borderSize_;
}

double BitmapTextField::set_borderQuality(double value) {
  // Quality is clamped into [0, 1]; it scales how many offset copies a border is drawn with.
  if (value < 0) value = 0;
  if (value > 1) value = 1;
  if (borderQuality_ != value) {
    borderQuality_ = value;
    if (borderStyle_ != TextBorderStyle::NONE) _pendingGraphicChange = true;
    checkImmediateChanges();
  }
  return borderQuality_;
}

bool BitmapTextField::set_updateImmediately(bool value) {
  if (updateImmediately_ != value) {
    updateImmediately_ = value;
    // Turning updates back on applies everything queued while they were off.
    if (value) checkPendingChanges();
  }
  return updateImmediately_;
}

bool BitmapTextField::set_smoothing(bool value) {
  // The child bitmap may already be released by dispose, so it is only touched when present.
  if (_bitmap) _bitmap->smoothing = value;
  smoothing_ = value;
  return value;
}

double BitmapTextField::set_width(double value) {
  // The width is truncated to a whole number and held at 1 or more; it only lasts while autoSize
  // is off, since computeTextSize overwrites it otherwise.
  const int w = std::max(1, truncToInt(value));
  if (double(w) == width()) return w;
  _fieldWidth = w;
  _pendingTextChange = true;
  checkImmediateChanges();
  return w;
}

void BitmapTextField::setBorderStyle(TextBorderStyle style, uint32_t color, double size,
                                     double quality) {
  set_borderStyle(style);
  set_borderColor(color);
  set_borderSize(size);
  set_borderQuality(quality);
  // The offset is set after the setters, whose own cycles could have drawn with the old one; the
  // forced graphic change below redraws with it.
  if (borderStyle_ == TextBorderStyle::SHADOW) shadowOffset = {borderSize_, borderSize_};
  _pendingGraphicChange = true;
  checkImmediateChanges();
}

// --- reading ---

int BitmapTextField::get_numLines() const {
  return int(_lines.size());
}

double BitmapTextField::get_lineHeight() const {
  return font_->lineHeight * size_;
}

double BitmapTextField::get_textHeight() const {
  // Spacing falls between lines only: 3 lines of height 10 with spacing 2 give 12 * 3 - 2 = 34.
  return (get_lineHeight() + lineSpacing_) * get_numLines() - lineSpacing_;
}

double BitmapTextField::get_textWidth() {
  // Besides returning the widest line, this rebuilds _linesWidth, which the line placement in
  // updateGraphic reads.
  _linesWidth.clear();
  double widest = 0;
  for (int i = 0; i < get_numLines(); ++i) {
    _linesWidth.push_back(getLineWidth(i));
    widest = std::max(widest, _linesWidth.back());
  }
  return widest;
}

double BitmapTextField::getLineWidth(int lineIndex) {
  if (lineIndex < 0 || lineIndex >= get_numLines()) return 0;
  return getStringWidth(_lines[size_t(lineIndex)], true);
}

double BitmapTextField::getStringWidth(const std::string& str, bool includeStartOffset) {
  // Each advance is rounded up to a whole pixel. At size 2 with a space width of 3, a space
  // advances 6 and a tab of 4 spaces 24.
  const int64_t spaceAdvance = ceilInt(size_ * font_->spaceWidth);
  const int64_t tabAdvance = ceilInt(double(spaceAdvance) * numSpacesInTab_);
  const int64_t start = ceilInt(std::abs(double(font_->minOffsetX)) * size_);

  const int n = support::utf8Length(str);
  int64_t width = includeStartOffset ? start : 0;
  int i = 0;
  for (Utf8Reader reader(str); !reader.done(); ++i) {
    const int code = reader.next().code;
    if (code == kSpace) {
      width += spaceAdvance;
    } else if (code == kTab) {
      width += tabAdvance;
    } else if (BitmapGlyphFrame* frame = font_->glyph(code)) {
      int64_t advance = ceilInt(frame->xadvance * size_);
      if (i == n - 1) {
        // A last glyph reaching beyond its advance counts whole.
        const int reach = ceilInt((double(frame->xoffset) + frame->bitmap()->width()) * size_);
        advance = std::max<int64_t>(advance, reach);
      }
      width += advance;
    }
    // Letter spacing follows every code point, including blanks and glyphless ones; the one after
    // the last is taken back below, so "ab" with spacing 2 adds 2 once.
    width += letterSpacing_;
  }
  if (n > 0) width -= letterSpacing_;
  return double(width);
}

// --- layout ---

void BitmapTextField::updateText() {
  std::string t = text_;
  if (autoUpperCase_) {
    // Only ASCII letters are raised; bytes of multi-byte UTF-8 sequences lie above 'z' and pass
    // unchanged.
    for (char& c : t) {
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
  }
  _lines.clear();
  size_t from = 0;
  for (;;) {
    // Splitting on '\n' keeps empty lines: "a\n" gives "a" and "", and an empty text gives one
    // empty line.
    const size_t at = t.find('\n', from);
    if (at == std::string::npos) {
      _lines.push_back(t.substr(from));
      break;
    }
    _lines.push_back(t.substr(from, at - from));
    from = at + 1;
  }
  // An auto-sized field grows to fit its lines, so only a fixed-width one is wrapped or cut.
  if (!autoSize_) {
    if (wordWrap_) {
      wrap();
    } else {
      cutLines();
    }
  }
  // Only the first line stays; wrapping may have left none at all.
  if (!multiLine_ && _lines.size() > 1) _lines.resize(1);
  _pendingTextChange = false;
  _pendingGraphicChange = true;
}

void BitmapTextField::computeTextSize() {
  const double txtWidth = get_textWidth();  // also makes _linesWidth current for alignment
  // Height comes from the line count, and width from the widest line only when auto-sized; a fixed
  // field keeps _fieldWidth as given.
  const int64_t height = int64_t(ceilInt(get_textHeight())) + 2 * int64_t(padding_);
  const int64_t width =
      autoSize_ ? int64_t(ceilInt(txtWidth)) + 2 * int64_t(padding_) : int64_t(_fieldWidth);
  // A text with nothing to measure (or a negative padding) keeps a picture of one pixel.
  _fieldWidth = width <= 0 ? 1 : clampToInt(width);
  _fieldHeight = height <= 0 ? 1 : clampToInt(height);
}

namespace {

// The unrounded advances that wrapping and cutting measure with.
struct Advances {
  double space;
  double tab;
  double start;
  double available;
  const BitmapFont& font;
  double size;

  double of(int code) const {
    if (code == kSpace) return space;
    if (code == kTab) return tab;
    if (const BitmapGlyphFrame* frame = font.glyph(code)) return frame->xadvance * size;
    return 0;
  }
};

// Tab width follows the tab size as a multiple of the space width, matching the measures in
// getStringWidth.
Advances makeAdvances(const BitmapFont& font, double size, int numSpacesInTab, int fieldWidth,
                      int padding) {
  const double space = size * font.spaceWidth;
  return {space,
          space * numSpacesInTab,
          std::abs(double(font.minOffsetX)) * size,
          double(fieldWidth) - 2.0 * padding,
          font,
          size};
}

}  // namespace

// A line keeps code points up to and including the first one that pushes it past the available
// width; the rest of that line is dropped. A source line with no code points yields no line here.
void BitmapTextField::cutLines() {
  const Advances adv = makeAdvances(*font_, size_, numSpacesInTab_, _fieldWidth, padding_);
  std::vector<std::string> result;
  for (const std::string& line : _lines) {
    std::string current;
    double running = adv.start;
    bool cut = false;
    for (Utf8Reader reader(line); !reader.done();) {
      const support::CodePoint c = reader.next();
      // Letter spacing is counted after every code point, so the limit test includes one trailing
      // spacing.
      running += adv.of(c.code) + letterSpacing_;
      current += c.bytes;
      if (running > adv.available) {
        result.push_back(current);
        cut = true;
        break;
      }
    }
    if (!cut && !current.empty()) result.push_back(current);
  }
  _lines = std::move(result);
}

void BitmapTextField::wrap() {
  std::vector<std::string> result;
  for (const std::string& line : _lines) {
    std::vector<std::string> words;
    splitLineIntoWords(line, words);
    if (wrapByWord_) {
      wrapLineByWord(words, result);
    } else {
      wrapLineByCharacter(words, result);
    }
  }
  _lines = std::move(result);
}

// Splits a line into runs: each run of blanks is one word, and a hyphen ends the word it closes.
// Traced on "a b-c", this gives "a", " ", "b-", "c". A hyphen right after blanks becomes a word of
// its own after the blank run.
void BitmapTextField::splitLineIntoWords(const std::string& line, std::vector<std::string>& words) {
  std::string word;
  bool blankRun = false;
  for (Utf8Reader reader(line); !reader.done();) {
    const support::CodePoint c = reader.next();
    if (isBlank(c.code)) {
      if (!blankRun) {
        blankRun = true;
        if (!word.empty()) words.push_back(word);
        word.clear();
      }
      word += c.bytes;
    } else if (c.code == kHyphen) {
      if (blankRun) {
        words.push_back(word);
        words.push_back("-");
        blankRun = false;
      } else {
        word += c.bytes;
        words.push_back(word);
      }
      word.clear();
    } else {
      if (blankRun) {
        words.push_back(word);
        word.clear();
        blankRun = false;
      }
      word += c.bytes;
    }
  }
  if (!word.empty()) words.push_back(word);
}

// Words are placed whole: one that would overflow starts a new line, even when it alone is wider
// than the field.
void BitmapTextField::wrapLineByWord(const std::vector<std::string>& words,
                                     std::vector<std::string>& lines) {
  const Advances adv = makeAdvances(*font_, size_, numSpacesInTab_, _fieldWidth, padding_);
  std::vector<std::string> result;
  std::string current;
  double running = adv.start;
  for (const std::string& word : words) {
    double wordWidth = 0;
    int count = 0;
    const bool blank = isBlank(support::firstCodePoint(word));
    for (Utf8Reader reader(word); !reader.done();) {
      wordWidth += adv.of(reader.next().code);
      ++count;
    }
    // Spacing falls between the code points of a word; the spacing that follows the word is added
    // to running below.
    wordWidth += double(count - 1) * letterSpacing_;

    if (wordWidth + running > adv.available) {
      if (blank) {
        // A blank run that does not fit ends the line and is dropped.
        result.push_back(current);
        current.clear();
        running = adv.start;
      } else {
        if (!current.empty()) result.push_back(current);
        current = word;
        running = adv.start + wordWidth + letterSpacing_;
      }
    } else {
      current += word;
      running += wordWidth + letterSpacing_;
    }
  }
  if (!current.empty()) result.push_back(current);
  lines.insert(lines.end(), result.begin(), result.end());
}

void BitmapTextField::wrapLineByCharacter(const std::vector<std::string>& words,
                                          std::vector<std::string>& lines) {
  const Advances adv = makeAdvances(*font_, size_, numSpacesInTab_, _fieldWidth, padding_);
  std::vector<std::string> result;
  std::string current;
  double running = adv.start;
  for (const std::string& word : words) {
    const bool blank = isBlank(support::firstCodePoint(word));
    for (Utf8Reader reader(word); !reader.done();) {
      const support::CodePoint c = reader.next();
      // The test uses the advance alone; the letter spacing is added to running only after the
      // code point is placed.
      const double a = adv.of(c.code);
      if (a + running > adv.available) {
        if (blank) {
          // The rest of the blank run goes with the break.
          result.push_back(current);
          current.clear();
          running = adv.start;
          break;
        }
        if (!current.empty()) result.push_back(current);
        current = std::string(c.bytes);
        running = adv.start + a + letterSpacing_;
      } else {
        current += c.bytes;
        running += a + letterSpacing_;
      }
    }
  }
  if (!current.empty()) result.push_back(current);
  lines.insert(lines.end(), result.begin(), result.end());
}

// --- drawing ---

void BitmapTextField::updateTextGlyphs() {
  if (!font_) return;
  // The previous set is disposed before its replacement is made, since the pointer is overwritten.
  if (textGlyphs) textGlyphs->dispose();
  textGlyphs = font_->prepareGlyphs(size_, textColor_, useTextColor_, smoothing_);
  _pendingTextGlyphsChange = false;
  _pendingGraphicChange = true;
}

void BitmapTextField::updateBorderGlyphs() {
  if (font_) {
    // An existing border set is reused when colour, scale and font all match, so changing only
    // border size, quality or style costs no rebuild.
    const bool keep = borderGlyphs && borderGlyphs->color == borderColor_ &&
                      borderGlyphs->scale == size_ && borderGlyphs->font == font_;
    if (!keep) {
      if (borderGlyphs) borderGlyphs->dispose();
      borderGlyphs = font_->prepareGlyphs(size_, borderColor_, true, smoothing_);
    }
  }
  _pendingBorderGlyphsChange = false;
  _pendingGraphicChange = true;
}

void BitmapTextField::updateGraphic() {
  // This comes first: it settles the field size and refreshes _linesWidth, which the placement
  // below needs.
  computeTextSize();
  const uint32_t fill = background_ ? backgroundColor_ : 0;
  // The picture is the field's top left part, up to the largest picture allowed.
  const int pictureWidth = std::min(_fieldWidth, std::max(1, maxPictureWidth));
  const int pictureHeight = std::min(_fieldHeight, std::max(1, maxPictureHeight));
  // A picture of the right size is wiped and reused; otherwise it is replaced and the child bitmap
  // is pointed at the new one.
  if (_bitmapData && _bitmapData->width() == pictureWidth &&
      _bitmapData->height() == pictureHeight) {
    _bitmapData->fillRect(_bitmapData->rect(), fill);
  } else {
    if (_bitmapData) _bitmapData->dispose();
    _bitmapData = std::make_shared<platform::BitmapData>(pictureWidth, pictureHeight, true, fill);
    if (_bitmap) {
      _bitmap->bitmapData = _bitmapData;
      _bitmap->smoothing = smoothing_;
    }
  }

  if (size_ > 0) {
    _bitmapData->lock();
    const int n = get_numLines();

    // Outline rings: with border size 3 and quality 1 there are 3 rings at 1, 2 and 3 pixels; with
    // quality 0 there is a single ring at 3.
    int count = truncToInt(borderSize_ * borderQuality_);
    if (count <= 0) count = 1;
    const int step = truncToInt(borderSize_ / count);

    const auto round = [](double v) { return truncToInt(std::floor(v + 0.5)); };
    int xCount = 1, yCount = 1, xStep = 0, yStep = 0;
    // A shadow is a grid of xCount by yCount copies stepping toward shadowOffset; with offset (2,
    // 2) and quality 1 the copies land at 1 and 2 on each axis.
    if (borderStyle_ == TextBorderStyle::SHADOW) {
      xCount = round(std::abs(shadowOffset.x) * borderQuality_);
      if (xCount <= 0) xCount = 1;
      yCount = round(std::abs(shadowOffset.y) * borderQuality_);
      if (yCount <= 0) yCount = 1;
      xStep = round(shadowOffset.x / xCount);
      yStep = round(shadowOffset.y / yCount);
    }

    // Positions are worked out in 64 bits and clamped, so no reach or padding can overflow.
    const auto place = [&](int i, int64_t& left, int64_t& top) {
      const double w = size_t(i) < _linesWidth.size() ? _linesWidth[size_t(i)] : 0;
      // Line i starts i scaled line heights plus i spacings below the top padding.
      top = int64_t(truncToInt((size_ * font_->lineHeight + lineSpacing_) * i)) + padding_;
      left = truncToInt(std::abs(double(font_->minOffsetX)) * size_);
      // Centring uses the whole field width and ignores padding: a 40-pixel line in a 100-pixel
      // field starts 30 pixels in, plus the start offset. Right alignment keeps the padding on the
      // right.
      if (alignment_ == "center") {
        left += truncToInt((_fieldWidth - w) * 0.5);
      } else if (alignment_ == "right") {
        left += int64_t(_fieldWidth) - truncToInt(w) - padding_;
      } else {
        left += padding_;
      }
    };
    const auto blit = [&](const std::string& line, const BitmapGlyphCollection* set, int64_t left,
                          int64_t top) { blitLine(line, set, clampToInt(left), clampToInt(top)); };

    const BitmapGlyphCollection* border = borderGlyphs.get();
    // Every border copy of every line is drawn before any text, so no border overlaps the glyphs
    // of a neighbouring line.
    for (int i = 0; i < n; ++i) {
      int64_t left, top;
      place(i, left, top);
      const std::string& line = _lines[size_t(i)];
      switch (borderStyle_) {
        case TextBorderStyle::SHADOW:
          for (int64_t j = 1; j <= yCount; ++j) {
            for (int64_t k = 1; k <= xCount; ++k)
              blit(line, border, left + k * xStep, top + j * yStep);
          }
          break;
        case TextBorderStyle::OUTLINE:
          for (int64_t k = 1; k <= count; ++k) {
            const int64_t e = k * step;
            blit(line, border, left - e, top - e);
            blit(line, border, left, top - e);
            blit(line, border, left + e, top - e);
            blit(line, border, left - e, top);
            blit(line, border, left + e, top);
            blit(line, border, left - e, top + e);
            blit(line, border, left, top + e);
            blit(line, border, left + e, top + e);
          }
          break;
        case TextBorderStyle::OUTLINE_FAST:
          for (int64_t k = 1; k <= count; ++k) {
            const int64_t e = k * step;
            blit(line, border, left - e, top - e);
            blit(line, border, left + e, top - e);
            blit(line, border, left - e, top + e);
            blit(line, border, left + e, top + e);
          }
          break;
        case TextBorderStyle::NONE:
          break;
      }
    }
    for (int i = 0; i < n; ++i) {
      int64_t left, top;
      place(i, left, top);
      blit(_lines[size_t(i)], textGlyphs.get(), left, top);
    }
    _bitmapData->unlock();
  }
  _pendingGraphicChange = false;
}

void BitmapTextField::blitLine(const std::string& line, const BitmapGlyphCollection* glyphs,
                               int left, int top) {
  // A missing glyph set or picture, as after dispose or before glyphs exist, draws nothing.
  if (!glyphs || !_bitmapData) return;
  const int64_t spaceAdvance = truncToInt(size_ * font_->spaceWidth);
  // Every step is held to 32 bits, so the pen cannot overflow however wide the steps.
  const int64_t tabAdvance = clampToInt(spaceAdvance * numSpacesInTab_);
  int64_t pen = left;
  for (Utf8Reader reader(line); !reader.done();) {
    const int code = reader.next().code;
    if (code == kSpace) {
      pen += spaceAdvance;
    } else if (code == kTab) {
      pen += tabAdvance;
    } else if (const auto it = glyphs->glyphMap.find(code); it != glyphs->glyphMap.end()) {
      const BitmapGlyph& glyph = *it->second;
      // A glyph without a bitmap still advances the pen.
      if (glyph.bitmap) {
        _point = {double(pen + glyph.offsetX), double(int64_t(top) + glyph.offsetY)};
        _bitmapData->copyPixels(*glyph.bitmap, glyph.rect, _point, true);
      }
      pen += glyph.xAdvance;
    }
    // Spacing follows every code point, blanks included, as in getStringWidth.
    pen += letterSpacing_;
  }
}

}  // namespace lanthorn::bitmapFont
