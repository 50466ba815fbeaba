#pragma once

// Small helpers shared by the bitmap-font classes: whole-number conversions that never hit
// undefined behaviour, the integer reading of attribute texts, and UTF-8 walking.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Geom.h"

namespace lanthorn::bitmapFont::support {

// Truncates toward zero to a 32-bit integer; NaN gives 0, values out of range are clamped.
using platform::truncToInt;

// Rounds toward positive infinity, then converts as truncToInt does.
inline int ceilInt(double v) {
  return truncToInt(std::ceil(v));
}

// Reads an integer from text: a leading 0x or 0X (with nothing before it) reads an unsigned
// hexadecimal number (clamped to 32 bits, taken as two's complement); otherwise leading white
// space, an optional sign and decimal digits up to the first other character (clamped to the
// 32-bit range). Nothing when no digit could be read.
std::optional<int> readInt(std::string_view text);

// The same, 0 when nothing can be read.
inline int readIntOr0(std::string_view text) {
  return readInt(text).value_or(0);
}

// One code point of a UTF-8 text and the bytes it came from.
struct CodePoint {
  int code = 0;
  std::string_view bytes;
};

// Walks a UTF-8 text code point by code point. A byte that does not start a well-formed
// sequence stands alone and reads as U+FFFD, so every byte of the text belongs to exactly one
// step.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  CodePoint next();

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The number of code points in a UTF-8 text.
int utf8Length(std::string_view text);

// The first code point of a UTF-8 text, 0 for the empty text.
int firstCodePoint(std::string_view text);

}  // namespace lanthorn::bitmapFont::support
