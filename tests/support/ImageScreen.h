#pragma once

// Puts the drawing module's screen, draw target, image transform and the image, tile and
// animation registries into a known state for a test.

#include <string>
#include <vector>

#include "tests/support/Raised.h"

namespace testsupport {

// An opaque black off-screen picture of width x height as the draw target (the text module's
// target too), the screen sizes and halves set to match, drawing enabled, the transform at
// identity, and no images, tilesets or animations.
void resetImageScreen(int width = 384, int height = 216);

// Collects trace lines while it lives.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  // The message of each line, without its "file:line: " lead.
  std::vector<std::string> messages() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace testsupport
