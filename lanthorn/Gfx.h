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

// Colours are 0xRRGGBB integers; channels are 0 to 255; hue is in degrees, saturation and
// lightness from 0 to 1. Nothing is clamped: out-of-range channels spill into their neighbours.

// ((red << 8 | green) << 8) | blue.
int rgb(int red, int green, int blue);
int getred(int colour);
int getgreen(int colour);
int getblue(int colour);
// The colour at a hue (any real: it wraps around the circle), saturation and lightness; each
// channel is truncated. A hue, saturation or lightness that is not a number gives channels of 0.
int hsl(double hue, double saturation, double lightness);
// The hue in whole degrees (truncated); a grey gives its lightness times 360.
int gethue(int colour);
double getsaturation(int colour);
double getlightness(int colour);

// ---------------------------------------------------------------------------------------------
// Named images and the image transform
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Tile sets and animations
// ---------------------------------------------------------------------------------------------

}  // namespace lanthorn::Gfx
