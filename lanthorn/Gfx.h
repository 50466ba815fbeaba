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

// The logical screen: 216 pixels high, as wide as the monitor's aspect ratio gives.
inline int screenwidth = 0;
inline int screenheight = 0;
inline int screenwidthmid = 0;
inline int screenheightmid = 0;
// The window scale factor; the frame loop divides the pointer position by it.
inline int screenscale = 0;
// The monitor size in pixels.
inline int devicexres = 0;
inline int deviceyres = 0;
// The screen size as the application reads it when it starts.
inline int swidth = 0;
inline int sheight = 0;
// Which display mode updategraphicsmode applies.
inline bool fullscreen = false;
// The frame loop clears the draw target at the start of each rendered step.
inline bool clearscreeneachframe = false;
// The current step is a catch-up step that is not shown.
inline bool skiprender = false;
// The draw target is the backbuffer.
inline bool drawingtoscreen = false;
// True during the first start-up of the root display object.
inline bool initrun = false;

// The opaque off-screen picture of the logical screen.
inline platform::BitmapDataPtr backbuffer;
// The current draw target of every drawing operation.
inline platform::BitmapDataPtr drawto;
// The stage object that shows the backbuffer, scaled up to the monitor.
inline std::shared_ptr<platform::Bitmap> screen;
inline platform::Stage* gfxstage = nullptr;
// Index of the named image last looked up.
inline int imagenum = 0;

// Rendered steps and all steps in the current second, and the same counts for the last full
// second (-1 until the first second has passed).
inline int render_fps = 0;
inline int update_fps = 0;
inline int render_fps_max = -1;
inline int update_fps_max = -1;

// The drawing-skip test every drawing operation makes first: true when it must draw nothing.
inline bool skipdrawing() {
  return !clearscreeneachframe && skiprender && drawingtoscreen;
}

// Takes the stage (while initrun is set) and turns on clearing each frame.
void init(platform::Stage* stage);
// Makes the logical screen for the monitor: its arguments are ignored; the screen is always
// 216 pixels high, as wide as the monitor's aspect ratio gives, at scale 2, full screen.
void resizescreen(double width, double height, int scale = 1);
// Sets the sizes, makes the backbuffer (disposing the old one) and the Bitmap that shows it.
void initgfx(int width, int height, int scale);
// Puts the stage in full screen with the picture scaled by a real factor and centred, or in a
// window at the integer scale.
void updategraphicsmode();
void setzoom(int zoom);
// Draws into the backbuffer from now on.
void drawtoscreen();
// Fills the whole draw target with the colour, fully opaque.
void clearscreen(int colour = 0);
// The rendered steps and all steps counted in the last full second.
int fps();
int updatefps();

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
