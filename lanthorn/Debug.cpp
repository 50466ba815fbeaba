#include "lanthorn/Debug.h"

#include <cmath>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "platform/Geom.h"

namespace lanthorn::Debug {

// Positions are truncated toward zero (no rounding to 15 digits first, as the text form of a
// real would do).
using platform::truncToInt;

void logline(const std::string& line) {
  debuglog.push_back(line);
  showtest = true;
  if (int(debuglog.size()) > kMaxLines) debuglog.erase(debuglog.begin());
}

void testline(const std::string& line) {
  if (debuglog.empty()) {
    debuglog.push_back(line);
  } else {
    debuglog[0] = line;
  }
  showtest = true;
}

void clearlog() {
  debuglog = {};
}

void showlog() {
  if (!showtest) return;
  const int n = int(debuglog.size());
  for (int i = 0; i < n; ++i) {
    // The newest line at y = 2, each older one a line height and 2 pixels lower; the line
    // height is asked for again for every copy.
    auto liney = [&] { return truncToInt((Text::height() + 2) * (n - 1 - i) + 2); };
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        Text::display(2 + dx, liney() + dy, debuglog[size_t(i)], Gfx::rgb(0, 0, 0));
      }
    }
    Text::display(2, liney(), debuglog[size_t(i)], Gfx::rgb(255, 255, 255));
  }
}

}  // namespace lanthorn::Debug
