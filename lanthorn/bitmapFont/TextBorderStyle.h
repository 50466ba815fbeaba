#pragma once

namespace lanthorn::bitmapFont {

// The border a bitmap text field draws around its text.
enum class TextBorderStyle {
  NONE = 0,          // none
  SHADOW = 1,        // copies of the text moved by steps toward the shadow offset
  OUTLINE = 2,       // copies in the eight directions around the text
  OUTLINE_FAST = 3,  // copies in the four diagonal directions
};

}  // namespace lanthorn::bitmapFont
