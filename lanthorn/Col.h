#pragma once

// The library's named palette. TRANSPARENT is not a colour but the marker Gfx::getpixel gives
// for a fully transparent pixel (equal to the colour 0x000001).

namespace lanthorn::Col {

inline constexpr int BLACK = 0x000000;
inline constexpr int GREY = 0x9D9D9D;
inline constexpr int GRAY = 0x9D9D9D;
inline constexpr int WHITE = 0xFFFFFF;
inline constexpr int RED = 0xBE2633;
inline constexpr int PINK = 0xE06F8B;
inline constexpr int DARKBROWN = 0x493C2B;
inline constexpr int BROWN = 0xA46422;
inline constexpr int ORANGE = 0xEB8931;
inline constexpr int YELLOW = 0xF7E26B;
inline constexpr int DARKGREEN = 0x2F484E;
inline constexpr int GREEN = 0x44891A;
inline constexpr int LIGHTGREEN = 0xA3CE27;
inline constexpr int NIGHTBLUE = 0x1B2632;
inline constexpr int DARKBLUE = 0x005784;
inline constexpr int BLUE = 0x31A2F2;
inline constexpr int LIGHTBLUE = 0xB2DCEF;
inline constexpr int MAGENTA = 0xFF00FF;
inline constexpr int TRANSPARENT = 1;

}  // namespace lanthorn::Col
