/*
 * Keeps the library's drawing state in module-level variables and draws into whichever bitmap
 * drawto names: the screen's backbuffer, shown scaled through the screen Bitmap, or a registered
 * image or tile. Start-up runs init, then resizescreen, which sizes a logical screen 216 pixels
 * high from the device's shape, builds the backbuffer and Bitmap in initgfx and places them.
 * Vector shapes are traced into one scratch shape and drawn through shapematrix; images and tiles
 * go through drawtransformed, which applies the current rotation, scale and colour settings.
 * Images, tilesets and animations sit in vectors with name-to-index maps, and imagenum and
 * currenttileset choose what later alignment and drawing calls use.
 */
#include "lanthorn/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Debug.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Letterbox.h"
#include "platform/Lib.h"
#include "platform/Trace.h"

namespace lanthorn::Gfx {

// ---------------------------------------------------------------------------------------------
// The logical screen and draw targets
// ---------------------------------------------------------------------------------------------

using platform::truncToInt;

namespace {

// Scales the picture to the largest size at which it fits a window of width x height and
// centres it there, with black bars on two sides where the shapes differ. A window of no size
// leaves the picture where it was.
void placescreen(double width, double height) {
  const auto fit = platform::Letterbox::fit(screenwidth, screenheight, width, height);
  if (!fit) return;
  screen->setWidth(fit->width);
  screen->setHeight(fit->height);
  screen->x = fit->x;
  screen->y = fit->y;
}

}  // namespace

void init(platform::Stage* stage) {
  // The image transform is cleared on every start-up, so a restart begins with no rotation, scale
  // or colour multipliers in force.
  reset();
  // Gfx::initrun is raised by Core's constructor and lowered at the end of its start-up, so the
  // stage is remembered and the resize listener added only once, however often init runs.
  if (initrun) {
    gfxstage = stage;
    // The window's size can change while the toy runs (the screen's mode changed): the
    // picture is fitted again, the same way, to the new size.
    if (stage) {
      stage->addEventListener(platform::EventType::RESIZE, [](platform::Event&) { fitscreen(); });
    }
  }
  clearscreeneachframe = true;
  set_linethickness(1);
}

// The requested size and scale are not used: the logical height is always 216 and the width
// follows the device's shape. For a 1920 by 1080 device, w = 1920 / (1080 / 216) = 1920 / 5 = 384,
// so the screen is 384 by 216.
void resizescreen(double, double, int) {
  devicexres = truncToInt(platform::Capabilities::screenResolutionX());
  deviceyres = truncToInt(platform::Capabilities::screenResolutionY());
  const double w = devicexres / (deviceyres / 216.0);
  initgfx(truncToInt(w), 216, 2);
  // Convert::toint rounds to 15 significant digits before truncating, so a width a hair under a
  // whole number gives that number here, where truncToInt above gives the one below.
  swidth = Convert::toint(w);
  sheight = Convert::toint(216.0);
  Text::init(gfxstage);
  // The Bitmap is added only after initgfx has made it, as initgfx replaces it on every call.
  if (gfxstage) gfxstage->addChild(screen.get());
  // Runs last so that the new Bitmap is sized and placed for the display mode.
  updategraphicsmode();
}

void initgfx(int width, int height, int scale) {
  screenwidth = width;
  screenheight = height;
  // Integer halves: a width of 384 gives 192, and 385 also gives 192.
  screenwidthmid = truncToInt(width * 0.5);
  screenheightmid = truncToInt(height * 0.5);
  devicexres = truncToInt(platform::Capabilities::screenResolutionX());
  deviceyres = truncToInt(platform::Capabilities::screenResolutionY());
  screenscale = scale;
  trect = platform::Rectangle{};
  tpoint = platform::Point{};
  alphact = platform::ColorTransform{};
  if (backbuffer) backbuffer->dispose();
  // The backbuffer is opaque and starts filled with 0; every screen draw lands here and is shown
  // through the Bitmap.
  backbuffer = std::make_shared<platform::BitmapData>(screenwidth, screenheight, false, 0);
  drawto = backbuffer;
  drawingtoscreen = true;
  // A second call replaces the Bitmap; the old one leaves the stage as it goes.
  screen = std::make_shared<platform::Bitmap>(backbuffer);
  screen->smoothing = false;
  // Multiplied in 64 bits so that a large size times the scale cannot overflow an int.
  screen->setWidth(double(int64_t{screenwidth} * scale));
  screen->setHeight(double(int64_t{screenheight} * scale));
  // Every start-up asks for full screen; updategraphicsmode acts on this flag.
  fullscreen = true;
  // Hides the debug log until something is logged again.
  Debug::showtest = false;
}

void updategraphicsmode() {
  // The display state is set on the root's stage, while the scale mode and quality go to the stage
  // given to init; either may be absent and is then skipped.
  platform::Stage* stage = platform::Lib::current()->stage();
  if (fullscreen) {
    if (stage) stage->displayState = platform::StageDisplayState::FULL_SCREEN_INTERACTIVE;
    if (gfxstage) gfxstage->scaleMode = platform::StageScaleMode::NO_SCALE;
    // In full screen the picture is fitted to the device's resolution, not to the stage's current
    // size; later resizes refit it through fitscreen.
    placescreen(devicexres, deviceyres);
  } else {
    if (stage) stage->displayState = platform::StageDisplayState::NORMAL;
    // Windowed, the picture is shown at the whole-number scale from the top left corner, and the
    // stage itself scales the result to the window.
    screen->setWidth(double(int64_t{screenscale} * screenwidth));
    screen->setHeight(double(int64_t{screenscale} * screenheight));
    screen->x = 0;
    screen->y = 0;
    if (gfxstage) {
      gfxstage->scaleMode = platform::StageScaleMode::SHOW_ALL;
      gfxstage->quality = platform::StageQuality::HIGH;
    }
  }
}

void fitscreen() {
  // Only refits in full screen, and only once the stage and the Bitmap exist, so a resize event
  // that comes before start-up has finished does nothing.
  if (fullscreen && gfxstage && screen) placescreen(gfxstage->stageWidth, gfxstage->stageHeight);
}

// Zooms about the logical screen's centre. With a width of 384 and zoom 2 the Bitmap becomes 768
// wide and x = (1 - 2) * 384 * 0.5 = -192, so the middle 384 pixels fill the original area.
void setzoom(int zoom) {
  screen->setWidth(double(int64_t{screenwidth} * zoom));
  screen->setHeight(double(int64_t{screenheight} * zoom));
  screen->x = double((1 - int64_t{zoom}) * screenwidth) * 0.5;
  screen->y = double((1 - int64_t{zoom}) * screenheight) * 0.5;
}

// The previous target is unlocked before switching so that it is not left locked; the new one
// stays locked until the next switch or the end of the step.
void drawtoscreen() {
  drawingtoscreen = true;
  if (drawto) drawto->unlock();
  drawto = backbuffer;
  if (drawto) drawto->lock();
  // Text draws into the same target, so text follows every change of drawto.
  Text::drawto = drawto;
}

// Does nothing when skipdrawing() is true or when there is no target yet; the fill covers the
// whole target, whether that is the screen, an image or a tile.
void clearscreen(int colour) {
  if (skipdrawing()) return;
  if (!drawto) return;
  // colour - 0x1000000 in 32-bit integers: 0xFF000000 plus the colour for 0 to 0xFFFFFF.
  const auto value = static_cast<uint32_t>(static_cast<int64_t>(colour) - 0x1000000);
  drawto->fillRect(drawto->rect(), value);
}

int fps() {
  // Both counters are the totals of the last whole second, copied by Core's timer, so they read 0
  // until the first second has passed.
  return render_fps_max;
}

int updatefps() {
  return update_fps_max;
}

// ---------------------------------------------------------------------------------------------
// Vector primitives and pixels
// ---------------------------------------------------------------------------------------------

namespace {

// Places the scratch shape at (x, y), draws it into the target and leaves the matrix as the
// identity again.
void drawshape(double x, double y) {
  // shapematrix is shared with drawtransformed; it is reset before use and again after, so neither
  // depends on what the other left in it.
  shapematrix.identity();
  shapematrix.translate(x, y);
  if (drawto) drawto->draw(*tempshape, &shapematrix);
  shapematrix.identity();
}

uint32_t graphicscolour(int col) {
  // The colour's bits are passed unchanged, reinterpreted as unsigned.
  return static_cast<uint32_t>(col);
}

// The path of a box from the origin, the pen starting there.
void boxpath(platform::Graphics& g, double width, double height) {
  // There is no moveTo: after clear the pen is at the origin, so the box runs from (0, 0) and
  // drawshape moves it into place.
  g.lineTo(width, 0);
  g.lineTo(width, height);
  g.lineTo(0, height);
  g.lineTo(0, 0);
}

// The six corners of a hexagon from its first, each lineTo ending on the next corner; the first
// line ends on the starting corner and the seventh closes the shape.
void hexagonpath(platform::Graphics& g, double radius, double angle, bool fill, int col,
                 double alpha) {
  // Sixty degrees in radians: six steps round the full circle.
  temprotate = (3.141592653589793 + 3.141592653589793) / 6;
  // With radius 10 and angle 0 the first corner is (10, 0), the next (5, 8.66), and so on every 60
  // degrees.
  tx = std::cos(angle) * radius;
  ty = std::sin(angle) * radius;
  g.moveTo(tx, ty);
  // The fill begins after the pen has moved to the first corner, so the filled area is exactly the
  // closed hexagon.
  if (fill) g.beginFill(graphicscolour(col), alpha);
  for (int i = 0; i < 7; ++i) {
    tx = std::cos(i * temprotate + angle) * radius;
    ty = std::sin(i * temprotate + angle) * radius;
    g.lineTo(tx, ty);
  }
  if (fill) g.endFill();
}

// Traced relative to the first corner and drawn at (x1, y1). For corners (10, 10), (20, 10) and
// (10, 30) the path is (0, 0), (10, 0), (0, 20), placed at (10, 10).
void tripath(platform::Graphics& g, double x1, double y1, double x2, double y2, double x3,
             double y3) {
  g.lineTo(0, 0);
  g.lineTo(x2 - x1, y2 - y1);
  g.lineTo(x3 - x1, y3 - y1);
  g.lineTo(0, 0);
}

}  // namespace

// The line is traced at its absolute coordinates, so the shape is drawn with no offset.
void drawline(double x1, double y1, double x2, double y2, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  g.moveTo(x1, y1);
  g.lineTo(x2, y2);
  drawshape(0, 0);
}

// A negative width or height is passed on as is; only drawbox normalises it.
void fillbox(double x, double y, double width, double height, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.beginFill(graphicscolour(col), alpha);
  boxpath(g, width, height);
  g.endFill();
  drawshape(x, y);
}

void drawbox(double x, double y, double width, double height, int col, double alpha) {
  if (skipdrawing()) return;
  // A box with a negative size is turned round to the same area: x = 10 with width -4 becomes x =
  // 6 with width 4.
  if (width < 0) {
    width = -width;
    x = x - width;
  }
  if (height < 0) {
    height = -height;
    y = y - height;
  }
  // Below a thickness of 2 the outline is built from four one-pixel filled strips rather than a
  // stroked path.
  if (get_linethickness() < 2) {
    fillbox(x, y, width, 1, col, alpha);
    fillbox(x, y + height - 1, width - 1, 1, col, alpha);
    fillbox(x, y + 1, 1, height - 1, col, alpha);
    fillbox(x + width - 1, y + 1, 1, height - 1, col, alpha);
    return;
  }
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  boxpath(g, width, height);
  drawshape(x, y);
}

// The circle is traced about the origin and moved to its centre (x, y) by drawshape.
void drawcircle(double x, double y, double radius, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  g.drawCircle(0, 0, radius);
  drawshape(x, y);
}

void fillcircle(double x, double y, double radius, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.beginFill(graphicscolour(col), alpha);
  g.drawCircle(0, 0, radius);
  g.endFill();
  drawshape(x, y);
}

// Stroked with the line thickness; fillhexagon sets no line style and only fills.
void drawhexagon(double x, double y, double radius, double angle, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  hexagonpath(g, radius, angle, false, col, alpha);
  drawshape(x, y);
}

void fillhexagon(double x, double y, double radius, double angle, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  hexagonpath(g, radius, angle, true, col, alpha);
  drawshape(x, y);
}

void drawtri(double x1, double y1, double x2, double y2, double x3, double y3, int col,
             double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  tripath(g, x1, y1, x2, y2, x3, y3);
  drawshape(x1, y1);
}

void filltri(double x1, double y1, double x2, double y2, double x3, double y3, int col,
             double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.beginFill(graphicscolour(col), alpha);
  tripath(g, x1, y1, x2, y2, x3, y3);
  g.endFill();
  drawshape(x1, y1);
}

// The box is stored on the scratch shape, so it limits every later vector primitive until
// noclipshapes removes it.
void clipshapes(int x, int y, int width, int height) {
  // The far edges in 64 bits, so that a box reaching past the ints ends at their end.
  const auto edge = [](int from, int size) {
    // With x = 2147483600 and width 100 the sum passes the int range and the far edge becomes
    // 2147483647.
    return int(std::clamp<std::int64_t>(std::int64_t(from) + size, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
  };
  tempshape->clip = platform::PixelBox{x, y, edge(x, width), edge(y, height)};
}

void noclipshapes() {
  tempshape->clip.reset();
}

void setpixel(double x, double y, int col, double alpha) {
  if (skipdrawing()) return;
  // Alpha 1 gives 256 and is held at 255; alpha 0.5 gives 128.
  int a = truncToInt(alpha * 256);
  if (a > 255) a = 255;
  // The colour is added, not masked: a colour wider than 24 bits carries into the alpha byte.
  const uint32_t value = (static_cast<uint32_t>(a) << 24) + static_cast<uint32_t>(col);
  if (drawto) drawto->setPixel32(truncToInt(x), truncToInt(y), value);
}

int getpixel(double x, double y) {
  // With no target any read gives Col::TRANSPARENT.
  if (!drawto) return Col::TRANSPARENT;
  const int ix = truncToInt(x), iy = truncToInt(y);
  const uint32_t alpha = drawto->getPixel32(ix, iy) >> 24;
  // A pixel with alpha 0 reads as Col::TRANSPARENT whatever its colour bits are; any other pixel
  // is returned as getPixel gives it.
  if (alpha == 0) return Col::TRANSPARENT;
  return static_cast<int>(drawto->getPixel(ix, iy));
}

double get_linethickness() {
  return _linethickness;
}

// Clamped to 1 through 255, with NaN read as 1: 0.5 becomes 1 and 300 becomes 255. The stored
// value is returned.
double set_linethickness(double thickness) {
  _linethickness = thickness;
  if (thickness < 1 || std::isnan(thickness)) {
    _linethickness = 1;
  } else if (thickness > 255) {
    _linethickness = 255;
  }
  return _linethickness;
}

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

namespace {

// The three channels of a colour as reals from 0 to 1, with their largest and smallest.
struct Channels {
  // max and min are found with <=, so on a tie the later of the equal channels is taken.
  double r, g, b, max, min;
};

// Each channel is cut out with getred, getgreen and getblue, so only the low 24 bits of the colour
// count.
Channels channels(int colour) {
  Channels c;
  c.r = getred(colour) / 255.0;
  c.g = getgreen(colour) / 255.0;
  c.b = getblue(colour) / 255.0;
  c.max = c.r;
  if (c.max <= c.g) c.max = c.g;
  if (c.max <= c.b) c.max = c.b;
  c.min = c.r;
  if (c.g <= c.min) c.min = c.g;
  if (c.b <= c.min) c.min = c.b;
  return c;
}

// One channel of hsl at position t on the circle, between the levels p and q.
double hslChannel(double t, double p, double q) {
  if (t < 0) {
    t += 1;
    if (t < 0) t += 1;
  }
  if (t > 1) t -= 1;
  if (t < 0.16666666666666666) return p + ((q - p) * 6) * t;
  if (t < 0.5) return q;
  if (t < 0.6666666666666666) return p + ((q - p) * 6) * (0.6666666666666666 - t);
  return p;
}

}  // namespace

int rgb(int red, int green, int blue) {
  // Shifted as unsigned 32-bit values, where the overflow of a wide channel is defined.
  const uint32_t v = (((static_cast<uint32_t>(red) << 8) | static_cast<uint32_t>(green)) << 8) |
                     static_cast<uint32_t>(blue);
  return static_cast<int>(v);
}

int getred(int colour) {
  return (colour >> 16) & 0xFF;
}
int getgreen(int colour) {
  return (colour >> 8) & 0xFF;
}
int getblue(int colour) {
  return colour & 0xFF;
}

// Traced for hsl(0, 1, 0.5): q = 2 * 0.5 = 1 and p = 1 - 1 = 0; red reads t = 1/3, under one half,
// so q = 1 and 255; green reads t = 0 and gets 0; blue reads t = 2/3 after the wrap and gets 0.
// The result is 0xFF0000.
int hsl(double hue, double saturation, double lightness) {
  const double s = saturation, l = lightness;
  const double q = l < 0.5 ? (1 + s) * l : (s + l) - s * l;
  const double p = (l + l) - q;
  // std::fmod keeps the sign of the hue, so -90 gives -0.25 here and hslChannel wraps it.
  const double hh = std::fmod(hue, 360.0) / 360;
  const double red = hslChannel(hh + 0.3333333333333333, p, q);
  const double green = hslChannel(hh, p, q);
  const double blue = hslChannel(hh - 0.3333333333333333, p, q);
  return rgb(truncToInt(red * 255), truncToInt(green * 255), truncToInt(blue * 255));
}

int gethue(int colour) {
  const Channels c = channels(colour);
  double h = (c.min + c.max) * 0.5;
  if (c.max != c.min) {
    const double d = c.max - c.min;
    if (c.max == c.r) {
      // For pure green, 0x00FF00, max is g = 1 and min is 0, so the second branch gives (0 / 1 +
      // 2) / 6 = 1/3, and the hue is 120.
      h = ((c.g - c.b) / d + (c.g < c.b ? 6 : 0)) / 6;
    } else if (c.max == c.g) {
      h = ((c.b - c.r) / d + 2) / 6;
    } else {
      h = ((c.r - c.g) / d + 4) / 6;
    }
  }
  // Truncated toward zero, so the hue is a whole number of degrees from 0 below 360.
  return truncToInt(h * 360);
}

double getsaturation(int colour) {
  const Channels c = channels(colour);
  if (c.max == c.min) return 0;
  // The two forms of saturation for lightness up to one half and above it; both give 1 for any
  // fully saturated colour.
  if ((c.min + c.max) * 0.5 <= 0.5) return (c.max - c.min) / (c.min + c.max);
  return (c.max - c.min) / ((2 - c.max) - c.min);
}

double getlightness(int colour) {
  const Channels c = channels(colour);
  return (c.min + c.max) * 0.5;
}

// ---------------------------------------------------------------------------------------------
// Named images and the image transform
// ---------------------------------------------------------------------------------------------

namespace {

// A real written the way the library writes reals in its messages.
std::string imagenumtext(double v) {
  char text[40];
  // "%.15g" drops trailing zeros and switches to an exponent for large values: 0.5 gives "0.5",
  // 1e20 gives "1e+20".
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The index registered for a name, or -1.
int findimage(const std::string& imagename) {
  auto it = imageindex.find(imagename);
  return it == imageindex.end() ? -1 : it->second;
}

// The image the alignment functions measure; raises when no image exists at all.
const platform::BitmapData& alignedimage(const char* operation) {
  // imagenum is set by the public caller before aligning; with no image registered at all this
  // raises instead of indexing.
  if (imagenum < 0 || size_t(imagenum) >= images.size()) {
    throw platform::Error(std::string("ERROR: In ") + operation +
                          ", there is no image to align to. Create or load an image first.");
  }
  return *images[size_t(imagenum)];
}

// Which code a value at or below -5000 stands for, after storing the three distances.
enum class Code { kNear, kFar, kMiddle };
// A value is read as whichever of CENTER, the near code and the far code it lies closest to. The
// three differences are kept in t1, t2 and t3 so that the caller can add the matching one as an
// offset: CENTER + 3 is read as the middle with t1 = 3.
Code readcode(double v, double nearcode, double farcode) {
  t1 = v - CENTER;
  t2 = v - nearcode;
  t3 = v - farcode;
  const double a1 = std::fabs(t1), a2 = std::fabs(t2), a3 = std::fabs(t3);
  if (t1 == 0 || (a1 < a2 && a1 < a3)) return Code::kMiddle;
  if (t2 == 0 || (a2 < a1 && a2 < a3)) return Code::kNear;
  return Code::kFar;
}

// The screen coordinate for v (a coordinate or a code plus an offset), for the image at
// imagenum; horizontal picks the width and LEFT/RIGHT, otherwise the height and TOP/BOTTOM.
double alignonscreen(double v, bool horizontal, const char* operation) {
  // Anything above -5000 is an ordinary coordinate and passes through without any image being
  // measured.
  if (v > -5000) return v;
  const platform::BitmapData& image = alignedimage(operation);
  const int size = horizontal ? image.width() : image.height();
  switch (horizontal ? readcode(v, LEFT, RIGHT) : readcode(v, TOP, BOTTOM)) {
    case Code::kMiddle:
      // For a screen 384 wide and an image 40 wide, CENTER gives 192 + 0 - 20 = 172. The halving
      // is integer division, so an image 41 wide also subtracts 20.
      return (horizontal ? screenwidthmid : screenheightmid) + t1 - size / 2;
    case Code::kNear:
      return t2;
    case Code::kFar:
      break;
  }
  // The far code puts the image's far edge on the screen's: RIGHT with a 40-wide image on a
  // 384-wide screen gives 344.
  return double(horizontal ? screenwidth : screenheight) - size + t3;
}

// The same reading for a coordinate inside the image at imagenum.
double alignonimage(double v, bool horizontal, const char* operation) {
  if (v > -5000) return v;
  const platform::BitmapData& image = alignedimage(operation);
  const int size = horizontal ? image.width() : image.height();
  switch (horizontal ? readcode(v, LEFT, RIGHT) : readcode(v, TOP, BOTTOM)) {
    case Code::kMiddle:
      // The middle of the image plus the offset: CENTER in an image 40 wide gives 20.
      return size / 2 + t1;
    case Code::kNear:
      return t2;
    case Code::kFar:
      break;
  }
  return size + t3;
}

// Registers a picture under a name at the end of the registry.
void registerimage(const std::string& imagename, platform::BitmapDataPtr picture) {
  images.push_back(std::move(picture));
  // A name registered again points at the new picture; the earlier one stays in images at its old
  // index.
  imageindex[imagename] = int(images.size()) - 1;
}

// Draws a picture (an image or a tile) into the draw target at the aligned position (x, y):
// an unblended copy at the truncated position when no transform is in force, otherwise through
// the matrix (scale about its pivot, then rotation about its pivot, then the move to (x, y)) and
// the colour multipliers. pivotx and pivoty resolve a pivot value inside the picture.
void drawtransformed(const platform::BitmapData& picture, double x, double y,
                     double (*pivotx)(double), double (*pivoty)(double)) {
  if (!drawto) return;
  // With no transform the picture is copied, not blended, to the position truncated toward zero.
  if (!transform && !coltransform) {
    tpoint = {double(truncToInt(x)), double(truncToInt(y))};
    drawto->copyPixels(picture, picture.rect(), tpoint);
    return;
  }
  tempxalign = 0;
  tempyalign = 0;
  shapematrix.identity();
  if (imagexscale != 1 || imageyscale != 1) {
    // A pivot of 0 means the picture's origin and is not resolved; any other value goes through
    // pivotx or pivoty, so alignment codes work as pivots.
    tempxalign = imagescalexpivot == 0 ? 0 : pivotx(imagescalexpivot);
    tempyalign = imagescaleypivot == 0 ? 0 : pivoty(imagescaleypivot);
    // Scaling about the pivot: with a pivot of 8 and a scale of 2, the point 8 stays where it is
    // and the point 0 moves to -8.
    shapematrix.translate(-tempxalign, -tempyalign);
    shapematrix.scale(imagexscale, imageyscale);
    shapematrix.translate(tempxalign, tempyalign);
  }
  if (imagerotate != 0) {
    tempxalign = imagerotatexpivot == 0 ? 0 : pivotx(imagerotatexpivot);
    tempyalign = imagerotateypivot == 0 ? 0 : pivoty(imagerotateypivot);
    shapematrix.translate(-tempxalign, -tempyalign);
    // The rotation angle is taken in degrees.
    shapematrix.rotate(imagerotate * 3.1415 / 180);
    shapematrix.translate(tempxalign, tempyalign);
  }
  // Applied last, so the pivots are read in the picture's own coordinates before it is moved into
  // place.
  shapematrix.translate(x, y);
  if (coltransform) {
    // The multipliers are copied into the shared colour transform only when a colour transform is
    // in force.
    alphact.alphaMultiplier = imagealphamult;
    alphact.redMultiplier = imageredmult;
    alphact.greenMultiplier = imagegreenmult;
    alphact.blueMultiplier = imagebluemult;
    drawto->draw(picture, &shapematrix, &alphact, false);
  } else {
    drawto->draw(picture, &shapematrix, nullptr, false);
  }
  shapematrix.identity();
}

}  // namespace

void loadimage(const std::string& imagename) {
  // The asset name is built from the image name, so "ship" is looked for as
  // data/graphics/ship.png.
  const std::string id = "data/graphics/" + imagename + ".png";
  buffer = platform::Assets::getBitmapData(id);
  if (!buffer) throw platform::Error("ERROR: In loadimage, cannot find " + id + ".");
  // The registered image is a new transparent bitmap with the asset's pixels copied in, so drawing
  // into it leaves the loaded asset in buffer unchanged.
  auto copy = std::make_shared<platform::BitmapData>(buffer->width(), buffer->height(), true, 0);
  copy->copyPixels(*buffer, buffer->rect(), tl);
  registerimage(imagename, std::move(copy));
}

void createimage(const std::string& imagename, double width, double height) {
  // Sizes are floored, and NaN fails every comparison in the test: 2.9 by 0.5 becomes 2 by 0 and
  // raises the "at least 1 by 1" message, while 3e9 by 10 raises "too large".
  const double w = std::floor(width), h = std::floor(height);
  if (!(w >= 1 && h >= 1 && w <= 2147483647.0 && h <= 2147483647.0)) {
    throw platform::Error(
        "ERROR: In createimage, cannot create image \"" + imagename + "\" with a size of " +
        imagenumtext(width) + " by " + imagenumtext(height) +
        (w >= 1 && h >= 1 ? ". That is too large." : ". Images must be at least 1 by 1."));
  }
  registerimage(imagename, std::make_shared<platform::BitmapData>(int(w), int(h), true, 0));
}

void resizeimage(const std::string& imagename, double scale) {
  // A name that is not registered falls back to image 0, so only an empty registry raises.
  if (images.empty()) {
    throw platform::Error("ERROR: In resizeimage, cannot find image \"" + imagename +
                          "\", and there are no images at all.");
  }
  const int found = findimage(imagename);
  const size_t n = found < 0 ? 0 : size_t(found);
  const platform::BitmapDataPtr old = images[n];
  const double w = double(old->width()) * scale, h = double(old->height()) * scale;
  // The new size is checked as a real before it is truncated to ints, so a product past the int
  // range raises instead of overflowing.
  if (!(w >= 1 && h >= 1 && w <= 2147483647.0 && h <= 2147483647.0)) {
    throw platform::Error("ERROR: In resizeimage, cannot resize image \"" + imagename + "\" by " +
                          imagenumtext(scale) + ": it would be " + imagenumtext(std::trunc(w)) +
                          " by " + imagenumtext(std::trunc(h)) + " pixels" +
                          (w >= 1 && h >= 1 ? ", which is too large." : "."));
  }
  auto resized = std::make_shared<platform::BitmapData>(int(w), int(h), true, 0);
  // Both bitmaps stay locked for the per-pixel loop and are unlocked together after it.
  old->lock();
  resized->lock();
  // Each source pixel fills a square of side ceil(scale) at (ceil(i * scale), ceil(j * scale)). At
  // scale 2, pixel (3, 1) fills the 2 by 2 square at (6, 2); at scale 0.5, pixels 1 and 2 both
  // land on 1 and the later one stays.
  const double side = std::ceil(scale);
  for (int j = 0; j < old->height(); ++j) {
    for (int i = 0; i < old->width(); ++i) {
      resized->fillRect({std::ceil(i * scale), std::ceil(j * scale), side, side},
                        old->getPixel32(i, j));
    }
  }
  old->unlock();
  resized->unlock();
  old->dispose();
  images[n] = resized;
  // The draw target must not stay on the picture that was just disposed.
  if (drawto == old) drawto = resized;
  if (Text::drawto == old) Text::drawto = resized;
}

int imagewidth(const std::string& imagename) {
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In imagewidth, cannot find image \"" + imagename + "\".");
  }
  // The image becomes the one that imagealignx and the other alignment functions measure.
  imagenum = n;
  return images[size_t(n)]->width();
}

int imageheight(const std::string& imagename) {
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In imageheight, cannot find image \"" + imagename + "\".");
  }
  imagenum = n;
  return images[size_t(n)]->height();
}

double imagealignx(double x) {
  return alignonscreen(x, true, "imagealignx");
}
double imagealigny(double y) {
  return alignonscreen(y, false, "imagealigny");
}
double imagealignonimagex(double x) {
  return alignonimage(x, true, "imagealignonimagex");
}
double imagealignonimagey(double y) {
  return alignonimage(y, false, "imagealignonimagey");
}

void drawimage(double x, double y, const std::string& imagename) {
  if (skipdrawing()) return;
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In drawimage, cannot find image \"" + imagename + "\".");
  }
  // Set before aligning, as the alignment functions measure the image at imagenum.
  imagenum = n;
  const double ax = imagealignx(x);
  const double ay = imagealigny(y);
  // Pivot values are resolved inside this image, with the same codes as the position.
  drawtransformed(*images[size_t(n)], ax, ay, imagealignonimagex, imagealignonimagey);
}

void grabimagefromscreen(const std::string& imagename, double x, double y) {
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In grabimagefromscreen, \"" + imagename +
                          "\" does not exist. You need to create an image label first before "
                          "using this function.");
  }
  imagenum = n;
  platform::BitmapData& image = *images[size_t(n)];
  // The area read starts at (x, y) on the backbuffer and has the image's size; it is read from the
  // backbuffer even while drawing goes to an image or tile.
  trect = {x, y, double(image.width()), double(image.height())};
  if (backbuffer) image.copyPixels(*backbuffer, trect, tl);
}

void grabimagefromimage(const std::string& imagename, const std::string& imagetocopy, double x,
                        double y, double w, double h) {
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In grabimagefromimage, \"" + imagename +
                          "\" does not exist. You need to create an image label first before "
                          "using this function.");
  }
  imagenum = n;
  int source = findimage(imagetocopy);
  if (source < 0) {
    platform::trace("ERROR: No image called \"" + imagetocopy + "\" found.");
    // A source name that is not registered is reported through trace and image 0 is copied
    // instead.
    source = 0;
  }
  platform::BitmapData& image = *images[size_t(n)];
  // When both w and h are 0 the area takes the size of the image being filled.
  if (w == 0 && h == 0) {
    trect = {x, y, double(image.width()), double(image.height())};
  } else {
    trect = {x, y, w, h};
  }
  image.copyPixels(*images[size_t(source)], trect, tl);
}

void rotation(double angle, double xpivot, double ypivot) {
  imagerotate = angle;
  imagerotatexpivot = xpivot;
  imagerotateypivot = ypivot;
  // reset_ifclear lowers the flag again when the settings are the identity, so rotation(0) with no
  // scale set leaves drawing as an unblended copy.
  transform = true;
  reset_ifclear();
}

void scale(double xscale, double yscale, double xpivot, double ypivot) {
  imagexscale = xscale;
  imageyscale = yscale;
  imagescalexpivot = xpivot;
  imagescaleypivot = ypivot;
  transform = true;
  reset_ifclear();
}

void imagealpha(double alpha) {
  imagealphamult = alpha;
  coltransform = true;
  reset_ifclear();
}

void imagecolor(int color) {
  // Each channel of the colour becomes a multiplier from 0 to 1: 0xFF8000 gives red 1, green 128 /
  // 255 and blue 0.
  imageredmult = double((color >> 16) & 255) / 255;
  imagegreenmult = double((color >> 8) & 255) / 255;
  imagebluemult = double(color & 255) / 255;
  coltransform = true;
  reset_ifclear();
}

void reset() {
  transform = false;
  coltransform = false;
  imagerotate = 0;
  imagerotatexpivot = 0;
  imagerotateypivot = 0;
  imagexscale = 1;
  imageyscale = 1;
  imagescalexpivot = 0;
  imagescaleypivot = 0;
  imagealphamult = 1;
  imageredmult = 1;
  imagegreenmult = 1;
  imagebluemult = 1;
}

void reset_ifclear() {
  // Only the rotation angle and the scales decide, not the pivots, and the colour flag is decided
  // apart from the geometry flag, so clearing one kind of setting leaves the other in force.
  if (imagerotate == 0 && imagexscale == 1 && imageyscale == 1) transform = false;
  if (imagealphamult == 1 && imageredmult == 1 && imagegreenmult == 1 && imagebluemult == 1) {
    coltransform = false;
  }
}

void drawtoimage(const std::string& imagename) {
  if (images.empty()) {
    throw platform::Error("ERROR: In drawtoimage, cannot draw to image \"" + imagename +
                          "\": there are no images at all. Create or load an image first.");
  }
  drawingtoscreen = false;
  const int n = findimage(imagename);
  // A name that is not registered targets image 0.
  imagenum = n < 0 ? 0 : n;
  // The old target is unlocked before the new one is locked; the new one stays locked until the
  // target changes again.
  if (drawto) drawto->unlock();
  drawto = images[size_t(imagenum)];
  drawto->lock();
  Text::drawto = drawto;
}

// ---------------------------------------------------------------------------------------------
// Tile sets and animations
// ---------------------------------------------------------------------------------------------

namespace {

const char* const kNoTilesetHint =
    "there is no tileset currently set. Use Gfx.changetileset(\"tileset name\") to set the "
    "current tileset.";

// The current tileset; raises when none is current.
util::Tileset& currenttiles(const char* operation) {
  if (currenttileset < 0 || size_t(currenttileset) >= tiles.size()) {
    throw platform::Error(std::string("ERROR: In ") + operation + ", " + kNoTilesetHint);
  }
  return *tiles[size_t(currenttileset)];
}

bool tileinrange(const util::Tileset& tileset, int tilenumber) {
  return tilenumber >= 0 && size_t(tilenumber) < tileset.tiles.size();
}

std::string tilerangetext(const char* operation, const util::Tileset& tileset, int tilenumber) {
  return std::string("ERROR: In ") + operation + ", tile number " + std::to_string(tilenumber) +
         " is not a tile of tileset \"" + tileset.name + "\", which has " +
         std::to_string(tileset.tiles.size()) + " tiles numbered from 0.";
}

// The coordinate for an exact alignment code, or the value unchanged.
double tilecode(double v, double start, double middle, double end) {
  // Unlike image alignment, tiles accept only the exact codes, with no offset added.
  if (v == CENTER) return middle;
  if (v == LEFT) return start;
  if (v == RIGHT) return end;
  return v;
}

bool isexactcode(double v) {
  return v == CENTER || v == LEFT || v == RIGHT;
}

// Appends a tileset, registers its name and makes it current.
void registertileset(std::shared_ptr<util::Tileset> tileset) {
  const std::string name = tileset->name;
  tiles.push_back(std::move(tileset));
  const int index = int(tiles.size()) - 1;
  tilesetindex[name] = index;
  // The index is set before changetileset, which returns at once when the name equals the current
  // name; the current tileset still moves to the newly registered one in that case.
  currenttileset = index;
  changetileset(name);
}

}  // namespace

void loadtiles(const std::string& tilesetname, int width, int height) {
  const std::string id = "data/graphics/" + tilesetname + ".png";
  buffer = platform::Assets::getBitmapData(id);
  if (!buffer) throw platform::Error("ERROR: In loadtiles, cannot find " + id + ".");
  // Checked after the asset is found, so a missing file raises its own message first.
  if (width <= 0 || height <= 0) {
    throw platform::Error("ERROR: In loadtiles, cannot cut " + id + " into tiles of " +
                          std::to_string(width) + "x" + std::to_string(height) +
                          ". Tiles must be at least 1x1.");
  }
  auto tileset = std::make_shared<util::Tileset>(tilesetname, width, height);
  // Whole tiles only, numbered row by row: a 100 by 50 picture cut into 16 by 16 tiles gives 6
  // columns and 3 rows, 18 tiles, and the leftover pixels are dropped.
  const int columns = buffer->width() / width;
  const int rows = buffer->height() / height;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      auto tile = std::make_shared<platform::BitmapData>(width, height, true, 0);
      trect = {double(i) * width, double(j) * height, double(width), double(height)};
      tile->copyPixels(*buffer, trect, tl);
      tileset->tiles.push_back(std::move(tile));
    }
  }
  registertileset(std::move(tileset));
}

void createtiles(const std::string& tilesetname, double width, double height, int amount) {
  // Sizes are truncated toward zero; an amount of 0 or less gives a tileset with no tiles.
  const double w = std::trunc(width), h = std::trunc(height);
  if (!(w >= 1 && h >= 1 && w <= 2147483647.0 && h <= 2147483647.0)) {
    throw platform::Error("ERROR: In createtiles, cannot create tileset \"" + tilesetname +
                          "\" with tiles of " + imagenumtext(width) + "x" + imagenumtext(height) +
                          ". Tiles must be at least 1x1.");
  }
  auto tileset = std::make_shared<util::Tileset>(tilesetname, int(w), int(h));
  for (int i = 0; i < amount; ++i) {
    tileset->tiles.push_back(std::make_shared<platform::BitmapData>(int(w), int(h), true, 0));
  }
  registertileset(std::move(tileset));
}

void changetileset(const std::string& tilesetname) {
  // Changing to the tileset already current does nothing, even while no lookup would find its
  // name.
  if (currenttilesetname && tilesetname == *currenttilesetname) return;
  auto it = tilesetindex.find(tilesetname);
  if (it == tilesetindex.end()) {
    throw platform::Error("ERROR: Cannot change to tileset \"" + tilesetname +
                          "\", no tileset with that name found.");
  }
  currenttileset = it->second;
  currenttilesetname = tilesetname;
}

int numberoftiles() {
  return int(currenttiles("numberoftiles").tiles.size());
}
int tilewidth() {
  return currenttiles("tilewidth").width;
}
int tileheight() {
  return currenttiles("tileheight").height;
}
int currentframe() {
  return currenttiles("currentframe").currentframe;
}

double tilealignx(double x) {
  if (!isexactcode(x)) return x;
  const int w = currenttiles("tilealignx").width;
  // On a screen 384 wide with tiles 16 wide, CENTER gives 192 - 8 = 184, LEFT 0 and RIGHT 368.
  return tilecode(x, 0, screenwidthmid - w / 2, double(screenwidth) - w);
}

double tilealigny(double y) {
  if (!isexactcode(y)) return y;
  const int h = currenttiles("tilealigny").height;
  return tilecode(y, 0, screenheightmid - h / 2, double(screenheight) - h);
}

double tilealignontilex(double x) {
  if (!isexactcode(x)) return x;
  const int w = currenttiles("tilealignontilex").width;
  // Inside a tile 16 wide, CENTER gives 8, LEFT 0 and RIGHT 16.
  return tilecode(x, 0, w / 2, w);
}

double tilealignontiley(double y) {
  if (!isexactcode(y)) return y;
  const int h = currenttiles("tilealignontiley").height;
  return tilecode(y, 0, h / 2, h);
}

void drawtile(double x, double y, int tilenumber) {
  if (skipdrawing()) return;
  if (currenttileset < 0) {
    throw platform::Error(
        "ERROR: No tileset currently set. Use Gfx.changetileset(\"tileset name\") to set the "
        "current tileset.");
  }
  const util::Tileset& tileset = currenttiles("drawtile");
  const int n = int(tileset.tiles.size());
  // Numbers too high are reported before negative ones; with 4 tiles, tile number 4 also gets the
  // note that numbering starts at 0.
  if (tilenumber >= n) {
    std::string text = "ERROR: Tried to draw tile number " + std::to_string(tilenumber) +
                       ", but there are only " + std::to_string(n) + " tiles in tileset \"" +
                       tileset.name + "\".";
    if (tilenumber == n) {
      text += " (Because this includes tile number 0, " + std::to_string(tilenumber) +
              " is not a valid tile.)";
    }
    throw platform::Error(text);
  }
  if (tilenumber < 0) {
    throw platform::Error("ERROR: Tried to draw tile number " + std::to_string(tilenumber) +
                          ", but tile numbers in tileset \"" + tileset.name + "\" start at 0.");
  }
  const double ax = tilealignx(x);
  const double ay = tilealigny(y);
  // Pivot values resolve inside the tile through the tile alignment codes.
  drawtransformed(*tileset.tiles[size_t(tilenumber)], ax, ay, tilealignontilex, tilealignontiley);
}

void copytile(int totile, const std::string& fromtileset, int fromtile) {
  // Unlike the other tile functions, each failure here is reported through trace and the copy is
  // skipped; nothing raises.
  auto it = tilesetindex.find(fromtileset);
  if (it == tilesetindex.end()) {
    platform::trace("ERROR: Tileset " + fromtileset + " hasn't been loaded or created.");
    return;
  }
  if (currenttileset < 0) {
    platform::trace(std::string("ERROR: In copytile, ") + kNoTilesetHint);
    return;
  }
  util::Tileset& to = *tiles[size_t(currenttileset)];
  const util::Tileset& from = *tiles[size_t(it->second)];
  // The two tilesets must have the same tile size; the copy takes the whole source tile.
  if (to.width != from.width || to.height != from.height) {
    platform::trace("ERROR: Tilesets " + currenttilesetname.value_or("") + " (" +
                    std::to_string(to.width) + "x" + std::to_string(to.height) + ") and " +
                    fromtileset + " (" + std::to_string(from.width) + "x" +
                    std::to_string(from.height) +
                    ") are different sizes. Maybe try just drawing to the tile you want instead "
                    "with Gfx.drawtotile()?");
    return;
  }
  if (!tileinrange(to, totile)) {
    platform::trace(tilerangetext("copytile", to, totile));
    return;
  }
  if (!tileinrange(from, fromtile)) {
    platform::trace(tilerangetext("copytile", from, fromtile));
    return;
  }
  const platform::BitmapData& source = *from.tiles[size_t(fromtile)];
  to.tiles[size_t(totile)]->copyPixels(source, source.rect(), tl);
}

void grabtilefromscreen(int tilenumber, double x, double y) {
  util::Tileset& tileset = currenttiles("grabtilefromscreen");
  if (!tileinrange(tileset, tilenumber)) {
    throw platform::Error(tilerangetext("grabtilefromscreen", tileset, tilenumber));
  }
  trect = {x, y, double(tileset.width), double(tileset.height)};
  // The area read has the tileset's tile size and starts at (x, y) on the backbuffer.
  if (backbuffer) tileset.tiles[size_t(tilenumber)]->copyPixels(*backbuffer, trect, tl);
}

void grabtilefromimage(int tilenumber, const std::string& imagename, double x, double y) {
  const int n = findimage(imagename);
  if (n < 0) {
    throw platform::Error("ERROR: In grabtilefromimage, \"" + imagename + "\" does not exist.");
  }
  util::Tileset& tileset = currenttiles("grabtilefromimage");
  if (!tileinrange(tileset, tilenumber)) {
    throw platform::Error(tilerangetext("grabtilefromimage", tileset, tilenumber));
  }
  // imagenum changes only once both the image and the tile number have been checked.
  imagenum = n;
  trect = {x, y, double(tileset.width), double(tileset.height)};
  tileset.tiles[size_t(tilenumber)]->copyPixels(*images[size_t(n)], trect, tl);
}

void defineanimation(const std::string& animationname, const std::string& tileset, int startframe,
                     int endframe, int delayperframe) {
  // Whether the tileset exists is not checked here; drawanimation raises through changetileset
  // when it is drawn.
  if (delayperframe < 1) {
    throw platform::Error("ERROR: Cannot have a delay per frame of less than 1.");
  }
  animations.push_back(std::make_shared<util::AnimationContainer>(
      animationname, tileset, startframe, endframe, delayperframe));
  // A name defined again points at the newest animation.
  animationindex[animationname] = int(animations.size()) - 1;
}

void drawanimation(double x, double y, const std::string& animationname) {
  if (skipdrawing()) return;
  // The current tileset's name is kept so it can be made current again once the frame is drawn.
  oldtileset = currenttilesetname;
  auto it = animationindex.find(animationname);
  if (it == animationindex.end()) {
    throw platform::Error("ERROR: No animated named \"" + animationname +
                          "\" is defined. Define one first using Gfx.defineanimation!");
  }
  animationnum = it->second;
  util::AnimationContainer& animation = *animations[size_t(animationnum)];
  changetileset(animation.tileset);
  // update is called once on every draw, before the frame to draw is read, and not when
  // skipdrawing() skips the draw.
  animation.update();
  tempframe = animation.currentframe;
  // The frame is drawn through drawtile, so the usual alignment, range checks and image transform
  // apply.
  drawtile(x, y, tempframe);
  // With no tileset current before, there is none to go back to: the animation's stays.
  if (oldtileset) changetileset(*oldtileset);
}

void stopanimation(const std::string& animationname) {
  if (animations.empty()) {
    throw platform::Error("ERROR: In stopanimation, no animation named \"" + animationname +
                          "\" is defined. Define one first using Gfx.defineanimation!");
  }
  auto it = animationindex.find(animationname);
  // An unknown name resets animation 0.
  animationnum = it == animationindex.end() ? 0 : it->second;
  animations[size_t(animationnum)]->reset();
}

void drawtotile(int tilenumber) {
  util::Tileset& tileset = currenttiles("drawtotile");
  if (!tileinrange(tileset, tilenumber)) {
    throw platform::Error(tilerangetext("drawtotile", tileset, tilenumber));
  }
  // The old target is unlocked and the tile locked, as with drawtoimage; drawtoscreen goes back to
  // the backbuffer.
  drawingtoscreen = false;
  if (drawto) drawto->unlock();
  drawto = tileset.tiles[size_t(tilenumber)];
  drawto->lock();
  Text::drawto = drawto;
}

}  // namespace lanthorn::Gfx
