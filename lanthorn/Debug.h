#pragma once

// The on-screen debug log: the last 20 lines logged, drawn at the top left of the screen over
// everything else on every rendered step once anything has been logged, newest line on top.

#include <string>
#include <vector>

#include "lanthorn/Convert.h"

namespace lanthorn::Debug {

inline constexpr int kMaxLines = 20;

// The log lines, oldest first.
inline std::vector<std::string> debuglog;
// Whether showlog draws the log.
inline bool showtest = false;

// Appends a line; keeps the newest 20; shows the log.
void logline(const std::string& line);
// Puts a line in place of line 0 (creating it on an empty log); shows the log.
void testline(const std::string& line);

// Any value, as Convert::tostring writes it.
template <typename T>
void log(const T& value) {
  logline(Convert::tostring(value));
}
template <typename T>
void test(const T& value) {
  testline(Convert::tostring(value));
}

void clearlog();
// Draws the log when it is shown: each line outlined in black by nine copies, then in white.
void showlog();

}  // namespace lanthorn::Debug
