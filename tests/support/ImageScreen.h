#pragma once

// Puts the drawing module's screen, draw target, image transform and the image, tile and
// animation registries into a known state for a test.

#include "tests/support/Raised.h"

namespace testsupport {

// An opaque black off-screen picture of width x height as the draw target (the text module's
// target too), the screen sizes and halves set to match, drawing enabled, the transform at
// identity, and no images, tilesets or animations.
void resetImageScreen(int width = 384, int height = 216);

}  // namespace testsupport
