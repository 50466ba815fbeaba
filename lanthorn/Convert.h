#pragma once

// Conversions between values and text. Numbers are always written and read in the "C" locale,
// whatever the process locale is. None of these functions raises an error.

#include <concepts>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace lanthorn::Convert {

// The text form of a value: "null" for an absent value, a text as itself, an integer as its
// decimal digits, a real with "%.15g" ("NaN", "Infinity" and "-Infinity" for the values that
// are not finite), a Boolean as "true" or "false".
std::string tostring(const std::string& text);
std::string tostring(const char* text);  // null is an absent value
std::string tostring(std::nullptr_t);
std::string tostring(bool value);
std::string tostring(double value);
std::string tostring(long long value);
std::string tostring(unsigned long long value);
template <std::integral T>
requires(!std::same_as<T, bool>) std::string tostring(T value) {
  if constexpr (std::is_signed_v<T>) {
    return tostring(static_cast<long long>(value));
  } else {
    return tostring(static_cast<unsigned long long>(value));
  }
}

// A 32-bit integer read from the text: "0x" or "0X" at the very start reads the rest as an
// unsigned hexadecimal number (clamped to 32 bits, then taken as two's complement); otherwise
// leading white space, an optional sign and decimal digits, clamped to the 32-bit range.
// 0 when no digit can be read.
int toint(const std::string& text);
int toint(const char* text);  // null is an absent value: 0
int toint(std::nullptr_t);
int toint(bool value);  // the text "true" or "false": 0
// A real: rounded to 15 significant digits, truncated toward zero and clamped to the 32-bit
// range; 0 for NaN and the infinities.
int toint(double value);
template <std::integral T>
requires(!std::same_as<T, bool>) int toint(T value) {
  if (std::cmp_less(value, std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (std::cmp_greater(value, std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// A real read from the longest readable beginning of the text after leading white space
// (decimal with optional point and exponent, hexadecimal after 0x, inf, infinity or nan in any
// case); NaN when nothing can be read and for an absent text.
double tofloat(const std::string& text);
double tofloat(const char* text);
double tofloat(std::nullptr_t);

}  // namespace lanthorn::Convert
