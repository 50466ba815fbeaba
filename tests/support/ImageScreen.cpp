#include "tests/support/ImageScreen.h"

#include <memory>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "platform/Trace.h"

namespace testsupport {

void resetImageScreen(int width, int height) {
  namespace Gfx = lanthorn::Gfx;
  Gfx::screenwidth = width;
  Gfx::screenheight = height;
  Gfx::screenwidthmid = width / 2;
  Gfx::screenheightmid = height / 2;
  Gfx::backbuffer = std::make_shared<platform::BitmapData>(width, height, false, 0);
  Gfx::drawto = Gfx::backbuffer;
  lanthorn::Text::drawto = Gfx::backbuffer;
  Gfx::drawingtoscreen = true;
  Gfx::clearscreeneachframe = true;
  Gfx::skiprender = false;

  Gfx::reset();
  Gfx::images.clear();
  Gfx::imageindex.clear();
  Gfx::imagenum = 0;
  Gfx::buffer = nullptr;
  Gfx::trect = {};
  Gfx::tpoint = {};
  Gfx::shapematrix.identity();
  Gfx::alphact = {};
  Gfx::tempxalign = Gfx::tempyalign = 0;
  Gfx::t1 = Gfx::t2 = Gfx::t3 = 0;

  Gfx::tiles.clear();
  Gfx::tilesetindex.clear();
  Gfx::currenttileset = -1;
  Gfx::currenttilesetname.reset();
  Gfx::animations.clear();
  Gfx::animationindex.clear();
  Gfx::animationnum = 0;
  Gfx::oldtileset.reset();
  Gfx::tempframe = 0;
}

TraceCapture::TraceCapture() {
  platform::setTraceSink([this](const std::string& line) { lines_.push_back(line); });
}

TraceCapture::~TraceCapture() {
  platform::setTraceSink(nullptr);
}

std::vector<std::string> TraceCapture::messages() const {
  std::vector<std::string> out;
  for (const std::string& line : lines_) {
    // "file:line: message"
    const auto first = line.find(':');
    const auto second = first == std::string::npos ? first : line.find(": ", first + 1);
    out.push_back(second == std::string::npos ? line : line.substr(second + 2));
  }
  return out;
}

}  // namespace testsupport
