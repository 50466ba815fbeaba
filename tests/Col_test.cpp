/*
 * Checks each named palette constant in Col against its expected 0xRRGGBB value. GREY and GRAY
 * share one value, and TRANSPARENT is 1 rather than a colour.
 */
#include "lanthorn/Col.h"

#include <gtest/gtest.h>

namespace Col = lanthorn::Col;

TEST(Col, Palette) {
  const struct {
    const char* name;
    int value, expected;
  } cases[] = {
      {"BLACK", Col::BLACK, 0x000000},
      {"GREY", Col::GREY, 0x9D9D9D},
      {"GRAY", Col::GRAY, 0x9D9D9D},
      {"WHITE", Col::WHITE, 0xFFFFFF},
      {"RED", Col::RED, 0xBE2633},
      {"PINK", Col::PINK, 0xE06F8B},
      {"DARKBROWN", Col::DARKBROWN, 0x493C2B},
      {"BROWN", Col::BROWN, 0xA46422},
      {"ORANGE", Col::ORANGE, 0xEB8931},
      {"YELLOW", Col::YELLOW, 0xF7E26B},
      {"DARKGREEN", Col::DARKGREEN, 0x2F484E},
      {"GREEN", Col::GREEN, 0x44891A},
      {"LIGHTGREEN", Col::LIGHTGREEN, 0xA3CE27},
      {"NIGHTBLUE", Col::NIGHTBLUE, 0x1B2632},
      {"DARKBLUE", Col::DARKBLUE, 0x005784},
      {"BLUE", Col::BLUE, 0x31A2F2},
      {"LIGHTBLUE", Col::LIGHTBLUE, 0xB2DCEF},
      {"MAGENTA", Col::MAGENTA, 0xFF00FF},
      {"TRANSPARENT", Col::TRANSPARENT, 1},
  };
  // The name is streamed with each failure, so a wrong entry shows which constant it was.
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}
