#pragma once

// The drawing module: the logical screen and its draw targets, vector primitives and pixels,
// colours, named images with the image transform, tile sets and animations. All state is
// module-level and lives for the whole process.

#include <memory>
#include <string>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"

namespace lanthorn::Gfx {

// ---------------------------------------------------------------------------------------------
// The logical screen and draw targets
// ---------------------------------------------------------------------------------------------

inline constexpr int LEFT = -10000;
inline constexpr int TOP = -10000;
inline constexpr int RIGHT = -20000;
inline constexpr int BOTTOM = -20000;
inline constexpr int CENTER = -15000;

inline platform::BitmapDataPtr drawto;
inline platform::BitmapDataPtr backbuffer;
inline bool drawingtoscreen = false;
inline bool clearscreeneachframe = false;
inline bool skiprender = false;
inline bool initrun = false;

// The drawing-skip test every drawing operation makes first: true when it must draw nothing.
inline bool skipdrawing() { return !clearscreeneachframe && skiprender && drawingtoscreen; }

// ---------------------------------------------------------------------------------------------
// Vector primitives and pixels
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Named images and the image transform
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Tile sets and animations
// ---------------------------------------------------------------------------------------------

}  // namespace lanthorn::Gfx
