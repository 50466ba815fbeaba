/*
 * Reads integers from text and decodes UTF-8 strings into code points, with a replacement
 * character for every malformed byte, for use by the bitmap-font code.
 */
#include "lanthorn/bitmapFont/Support.h"

#include <cstdint>

namespace lanthorn::bitmapFont::support {

std::optional<int> readInt(std::string_view text) {
  // A "0x" prefix reads hex with no leading blanks or sign and stops at the first non-hex
  // character; the value saturates at 32 bits and is then reinterpreted as signed, so "0xFFFFFFFF"
  // gives -1.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t value = 0;
    bool any = false;
    for (size_t i = 2; i < text.size(); ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        break;
      }
      any = true;
      value = value * 16 + uint64_t(digit);
      if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
    }
    if (!any) return std::nullopt;
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value)));
  }
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\v' || text[i] == '\f' || text[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = value * 10 + (text[i] - '0');
    // Saturating at 2147483648 lets "-2147483648" yield INT_MIN, while every larger positive value
    // clamps to INT_MAX below; "12px" reads as 12.
    if (value > 2147483648ll) value = 2147483648ll;
  }
  if (!any) return std::nullopt;
  if (negative) value = -value;
  if (value > 2147483647ll) value = 2147483647ll;
  return static_cast<int>(value);
}

// Must only be called before done(). A truncated sequence, a bad continuation byte, an overlong
// form, a surrogate or a value above 0x10FFFF yields U+FFFD for its first byte alone, and decoding
// resumes at the next byte.
CodePoint Utf8Reader::next() {
  const size_t start = pos_;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text_[i]); };
  const unsigned char b0 = byte(pos_);
  int length = 0;
  int code = 0;
  int minimum = 0;
  if (b0 < 0x80) {
    length = 1;
    code = b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
    minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
    minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
    minimum = 0x10000;
  }
  bool ok = length > 0 && start + size_t(length) <= text_.size();
  for (int k = 1; ok && k < length; ++k) {
    const unsigned char b = byte(start + size_t(k));
    if ((b & 0xC0) != 0x80) {
      ok = false;
    } else {
      code = (code << 6) | (b & 0x3F);
    }
  }
  if (ok && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
  if (!ok) {
    pos_ = start + 1;
    return {0xFFFD, text_.substr(start, 1)};
  }
  pos_ = start + size_t(length);
  return {code, text_.substr(start, size_t(length))};
}

int utf8Length(std::string_view text) {
  int n = 0;
  // Every malformed byte counts as one code point, as it does when read.
  for (Utf8Reader r(text); !r.done(); r.next()) ++n;
  return n;
}

int firstCodePoint(std::string_view text) {
  Utf8Reader r(text);
  // An empty string gives 0, which is neither a space nor a tab.
  return r.done() ? 0 : r.next().code;
}

}  // namespace lanthorn::bitmapFont::support
