#pragma once

// The library's logical screen without a window, for tests, tools and benchmarks that draw with
// the library but do not start it.

namespace testsupport {

// An opaque black off-screen picture of width x height as the screen and the draw target of
// shapes and text alike, the screen sizes and halves set to match, drawing to the screen on, a
// clear each frame, no step skipped.
void useLogicalScreen(int width = 384, int height = 216);

}  // namespace testsupport
