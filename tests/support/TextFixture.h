#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/BitmapData.h"
#include "tests/support/LibraryState.h"
#include "tests/support/TempAssets.h"

namespace testsupport {

// A 384x216 logical screen (an opaque black off-screen picture as the draw target), the text
// module reset and initialised, and a catalogue holding:
// - "fixture": a bitmap font made here, with the glyphs a b c d e ? _ and the blank, each a solid
//   8x10 block (the blank empty), advance 8, line height 10; so "abcde" is 40 wide, 10 high;
// - "sans" and "serif": TrueType fonts of the system (never our own assets).
class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds the fixture font's files under another name (with another face) to the catalogue.
  static void addFixtureFont(TempAssets& assets, const std::string& name);

  // The screen's pixels equal to colour (opaque) within rows y0..y1: their column range.
  struct Span {
    int first = -1;
    int last = -1;
    int count = 0;
  };
  Span columnsOf(uint32_t colour, int y0 = 0, int y1 = 215) const;
  Span rowsOf(uint32_t colour) const;

  TempAssets assets;
};

}  // namespace testsupport
