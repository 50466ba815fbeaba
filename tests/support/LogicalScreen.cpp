/*
 * Gives the library a screen without a window: one fresh opaque black picture is both the
 * backbuffer and the draw target of shapes and text.
 */
#include "tests/support/LogicalScreen.h"

#include <memory>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"

namespace testsupport {

void useLogicalScreen(int width, int height) {
  namespace Gfx = lanthorn::Gfx;
  Gfx::screenwidth = width;
  Gfx::screenheight = height;
  // Integer halves: a width of 385 gives a middle of 192.
  Gfx::screenwidthmid = width / 2;
  Gfx::screenheightmid = height / 2;
  Gfx::backbuffer = std::make_shared<platform::BitmapData>(width, height, false, 0xFF000000);
  Gfx::drawto = Gfx::backbuffer;
  lanthorn::Text::drawto = Gfx::backbuffer;
  Gfx::drawingtoscreen = true;
  Gfx::clearscreeneachframe = true;
  Gfx::skiprender = false;
}

}  // namespace testsupport
