#include "lanthorn/Convert.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace lanthorn::Convert {

namespace {

// The "C" locale, made once, so that reading numbers ignores the process locale.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string tostring(const std::string& text) {
  return text;
}
std::string tostring(const char* text) {
  return text ? std::string(text) : "null";
}
std::string tostring(std::nullptr_t) {
  return "null";
}
std::string tostring(bool value) {
  return value ? "true" : "false";
}
std::string tostring(long long value) {
  return std::to_string(value);
}
std::string tostring(unsigned long long value) {
  return std::to_string(value);
}

std::string tostring(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // to_chars formats as printf would in the "C" locale.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

int toint(const std::string& text) {
  const size_t n = text.size();
  if (n >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t v = 0;
    for (size_t i = 2; i < n; ++i) {
      const int d = hexDigit(text[i]);
      if (d < 0) break;
      v = v * 16 + uint64_t(d);
      if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;  // clamped; stays clamped from here on
    }
    return static_cast<int>(static_cast<uint32_t>(v));
  }
  size_t i = 0;
  while (i < n && isWhite(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t v = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(1) << 32) v = int64_t(1) << 32;  // beyond the range either way
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int toint(const char* text) {
  return text ? toint(std::string(text)) : 0;
}
int toint(std::nullptr_t) {
  return 0;
}
int toint(bool) {
  return 0;
}

int toint(double value) {
  if (!std::isfinite(value)) return 0;
  // Most values are whole already (the floor of a random draw) or lie well away from a whole
  // number; below 1e9, rounding to 15 digits moves a value by at most 5e-6, so it cannot carry
  // such a value past a whole number and the text round trip below is not needed.
  if (std::abs(value) < 1e9) {
    const double whole = std::trunc(value);
    const double part = std::abs(value - whole);
    if (part == 0 || (part > 1e-5 && part < 1 - 1e-5)) return static_cast<int>(whole);
  }
  // Round to 15 significant digits first, as the text form of the real does.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  double rounded = value;
  std::from_chars(buf, res.ptr, rounded, std::chars_format::scientific);
  rounded = std::trunc(rounded);
  if (rounded >= 2147483647.0) return std::numeric_limits<int>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

double tofloat(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = strtod_l(begin, &end, cLocale());
  if (end == begin) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

double tofloat(const char* text) {
  return text ? tofloat(std::string(text)) : std::numeric_limits<double>::quiet_NaN();
}

double tofloat(std::nullptr_t) {
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace lanthorn::Convert
