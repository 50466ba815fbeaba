#pragma once

#include <string>

#include "lanthorn/bitmapFont/BitmapFont.h"

namespace testsupport {

// A small BMFont description, face "fixture", and a page of solid white glyph blocks:
//   blank  letter "space" (id 99 loses), advance 3, no picture (height 20 must not count)
//   A 65   5x6 at (0,0),  yoffset 1, advance 6
//   B 66   letter "B" (id 200 loses), 4x6 at (6,0), yoffset 1, advance 5
//   j 106  3x7 at (11,0), xoffset -1, yoffset 2, advance 3
//   W 87   9x9 at (15,0), yoffset 3, advance 10 (raises lineHeight from 10 to 12)
//   f 102  6x6 at (25,0), yoffset 1, advance 4 (reaches past its advance)
//   - 45   3x1 at (32,0), yoffset 3, advance 4
//   < 60   letter "&lt;" written escaped, 3x5 at (36,0), advance 4, no offsets given
//   " 34   letter "&quot;", 3x2 at (40,0), advance 4
//   & 38   letter "&amp;", 4x5 at (44,0), advance 5
//   > 62   letter "&gt;", 3x5 at (49,0), advance 4
std::string fixtureDescription();

// The 64 x 16 transparent page with every glyph area above filled opaque white.
platform::BitmapDataPtr fixturePage();

// fromAngelCode of the two.
lanthorn::bitmapFont::BitmapFontPtr fixtureFont();

}  // namespace testsupport
