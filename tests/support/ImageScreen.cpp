/*
 * Clears the drawing module first and then installs the logical screen. The reset zeroes the
 * screen sizes and targets that useLogicalScreen sets afterwards, so the order matters.
 */
#include "tests/support/ImageScreen.h"

#include "tests/support/LibraryState.h"
#include "tests/support/LogicalScreen.h"

namespace testsupport {

void resetImageScreen(int width, int height) {
  resetDrawingModule();
  useLogicalScreen(width, height);
}

}  // namespace testsupport
