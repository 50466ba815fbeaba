// Renders the toy's input line with the library itself, the way the running toy draws it, so
// that the end-to-end test can compare the real window against it instead of a stored picture.
//
//   render_input_line FOLDER WIDTH TEXT OUT.png [cursor]
//
// FOLDER holds the catalogue "manifest" and data/; WIDTH is the logical screen's width (its
// height is 216). The line shows TEXT in the font "default" at size 2, centred; with "cursor"
// the cursor is in its shown phase, otherwise hidden. Writes the logical screen as a PNG and
// prints the bounding box of what was drawn as "x y width height" (nothing drawn: "0 0 0 0").

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "tests/support/LogicalScreen.h"
#include "tests/support/PngFile.h"

namespace G = lanthorn::Gfx;
namespace T = lanthorn::Text;

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s FOLDER WIDTH TEXT OUT.png [cursor]\n", argv[0]);
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[4]).string();
  std::filesystem::current_path(argv[1]);
  platform::Assets::initialize();

  const int width = std::atoi(argv[2]);
  testsupport::useLogicalScreen(width, 216);
  T::init(nullptr);
  T::setfont("default", 2);
  T::align(T::CENTER);

  // Two steps: the line shows the typed text one step late.
  lanthorn::Input::keybuffer = argv[3];
  T::input(T::CENTER, T::CENTER, "");
  T::input(T::CENTER, T::CENTER, "");
  T::input_cursorglow = argc > 5 && std::string(argv[5]) == "cursor" ? 23 : 0;
  T::drawstringinput();
  testsupport::writePng(out, *G::backbuffer);

  int x0 = width, y0 = 216, x1 = -1, y1 = -1;
  for (int y = 0; y < 216; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((G::backbuffer->getPixel32(x, y) & 0xFFFFFF) == 0) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    std::printf("0 0 0 0\n");
  } else {
    std::printf("%d %d %d %d\n", x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }
  return 0;
}
