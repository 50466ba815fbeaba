// The asset store: its catalogue and the pictures it hands out.
#include "platform/Assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Trace.h"
#include "tests/support/PngFile.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TraceCapture.h"

namespace {

using testsupport::writePng;

// A 3x2 picture whose first pixel is a fully transparent red.
const std::vector<uint32_t> kPixels = {0x00FF0000, 0x8000FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF000000, 0x01808080};

TEST(Assets, GetBitmapDataIsCachedAndNullForUnknownIds) {
  testsupport::ScratchDir dir;
  std::filesystem::create_directories(dir / "data/graphics");
  writePng(dir / "data/graphics/dot.png", 3, 2, kPixels);
  {
    std::ofstream manifest(dir / "manifest");
    manifest << "data/graphics/dot.png\tIMAGE\tdata/graphics/dot.png\n"
             << "data/graphics/gone.png\tIMAGE\tdata/graphics/gone.png\n";
  }
  platform::Assets::initializeFrom((dir / "manifest").string());
  const auto first = platform::Assets::getBitmapData("data/graphics/dot.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, platform::Assets::getBitmapData("data/graphics/dot.png"));
  EXPECT_EQ(first->getPixel32(0, 0), 0x00FF0000u);
  {
    testsupport::TraceCapture traces;
    EXPECT_EQ(platform::Assets::getBitmapData("data/graphics/none.png"), nullptr);
    EXPECT_EQ(
        traces.messages(),
        std::vector<std::string>{"There is no image asset with the id \"data/graphics/none.png\""});
  }
  EXPECT_THROW(platform::Assets::getBitmapData("data/graphics/gone.png"), platform::Error);
  platform::setTraceSink([](const std::string&) {});
  platform::Assets::initializeFrom("");  // leave the store empty for the tests after this one
  platform::setTraceSink(nullptr);
}

}  // namespace
