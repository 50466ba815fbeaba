#include "lanthorn/Gfx.h"

#include <cmath>
#include <cstdint>

#include "lanthorn/Col.h"
#include "lanthorn/Convert.h"
#include "lanthorn/Debug.h"
#include "lanthorn/Text.h"
#include "platform/Capabilities.h"
#include "platform/Lib.h"

namespace lanthorn::Gfx {

// ---------------------------------------------------------------------------------------------
// The logical screen and draw targets
// ---------------------------------------------------------------------------------------------

namespace {

// A real truncated toward zero to a 32-bit integer, clamped; NaN gives 0.
int truncint(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

}  // namespace

void init(platform::Stage* stage) {
  if (initrun) gfxstage = stage;
  clearscreeneachframe = true;
  set_linethickness(1);
}

void resizescreen(double, double, int) {
  devicexres = truncint(platform::Capabilities::screenResolutionX());
  deviceyres = truncint(platform::Capabilities::screenResolutionY());
  const double w = devicexres / (deviceyres / 216.0);
  initgfx(truncint(w), 216, 2);
  swidth = Convert::toint(w);
  sheight = Convert::toint(216.0);
  Text::init(gfxstage);
  if (gfxstage) gfxstage->addChild(screen.get());
  updategraphicsmode();
}

void initgfx(int width, int height, int scale) {
  screenwidth = width;
  screenheight = height;
  screenwidthmid = truncint(width * 0.5);
  screenheightmid = truncint(height * 0.5);
  devicexres = truncint(platform::Capabilities::screenResolutionX());
  deviceyres = truncint(platform::Capabilities::screenResolutionY());
  screenscale = scale;
  if (backbuffer) backbuffer->dispose();
  backbuffer = std::make_shared<platform::BitmapData>(screenwidth, screenheight, false, 0);
  drawto = backbuffer;
  drawingtoscreen = true;
  // A second call replaces the Bitmap; the old one leaves the stage as it goes.
  screen = std::make_shared<platform::Bitmap>(backbuffer);
  screen->smoothing = false;
  screen->setWidth(double(int64_t{screenwidth} * scale));
  screen->setHeight(double(int64_t{screenheight} * scale));
  fullscreen = true;
  Debug::showtest = false;
}

void updategraphicsmode() {
  platform::Stage* stage = platform::Lib::current()->stage();
  if (fullscreen) {
    if (stage) stage->displayState = platform::StageDisplayState::FULL_SCREEN_INTERACTIVE;
    if (gfxstage) gfxstage->scaleMode = platform::StageScaleMode::NO_SCALE;
    const double a = double(devicexres) / screenwidth;
    const double b = double(deviceyres) / screenheight;
    double k = a;
    if (b > a) {
      k = a;
    } else if (a > b) {
      k = b;
    }
    screen->setWidth(screenwidth * k);
    screen->setHeight(screenheight * k);
    screen->x = devicexres * 0.5 - screen->width() * 0.5;
    screen->y = deviceyres * 0.5 - screen->height() * 0.5;
  } else {
    if (stage) stage->displayState = platform::StageDisplayState::NORMAL;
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

void setzoom(int zoom) {
  screen->setWidth(double(int64_t{screenwidth} * zoom));
  screen->setHeight(double(int64_t{screenheight} * zoom));
  screen->x = double((1 - int64_t{zoom}) * screenwidth) * 0.5;
  screen->y = double((1 - int64_t{zoom}) * screenheight) * 0.5;
}

void drawtoscreen() {
  drawingtoscreen = true;
  if (drawto) drawto->unlock();
  drawto = backbuffer;
  if (drawto) drawto->lock();
  Text::drawto = drawto;
}

void clearscreen(int colour) {
  if (skipdrawing()) return;
  if (!drawto) return;
  // colour - 0x1000000 in 32-bit integers: 0xFF000000 plus the colour for 0 to 0xFFFFFF.
  const auto value = static_cast<uint32_t>(static_cast<int64_t>(colour) - 0x1000000);
  drawto->fillRect(drawto->rect(), value);
}

int fps() {
  return render_fps_max;
}

int updatefps() {
  return update_fps_max;
}

// ---------------------------------------------------------------------------------------------
// Vector primitives and pixels
// ---------------------------------------------------------------------------------------------

namespace {

// A real truncated toward zero to 32 bits; NaN gives 0.
int truncate32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Places the scratch shape at (x, y), draws it into the target and leaves the matrix as the
// identity again.
void drawshape(double x, double y) {
  shapematrix.identity();
  shapematrix.translate(x, y);
  if (drawto) drawto->draw(*tempshape, &shapematrix);
  shapematrix.identity();
}

uint32_t graphicscolour(int col) {
  return static_cast<uint32_t>(col);
}

// The path of a box from the origin, the pen starting there.
void boxpath(platform::Graphics& g, double width, double height) {
  g.lineTo(width, 0);
  g.lineTo(width, height);
  g.lineTo(0, height);
  g.lineTo(0, 0);
}

// The six corners of a hexagon from its first, each lineTo ending on the next corner; the first
// line ends on the starting corner and the seventh closes the shape.
void hexagonpath(platform::Graphics& g, double radius, double angle, bool fill, int col,
                 double alpha) {
  temprotate = (3.141592653589793 + 3.141592653589793) / 6;
  tx = std::cos(angle) * radius;
  ty = std::sin(angle) * radius;
  g.moveTo(tx, ty);
  if (fill) g.beginFill(graphicscolour(col), alpha);
  for (int i = 0; i < 7; ++i) {
    tx = std::cos(i * temprotate + angle) * radius;
    ty = std::sin(i * temprotate + angle) * radius;
    g.lineTo(tx, ty);
  }
  if (fill) g.endFill();
}

void tripath(platform::Graphics& g, double x1, double y1, double x2, double y2, double x3,
             double y3) {
  g.lineTo(0, 0);
  g.lineTo(x2 - x1, y2 - y1);
  g.lineTo(x3 - x1, y3 - y1);
  g.lineTo(0, 0);
}

}  // namespace

void drawline(double x1, double y1, double x2, double y2, int col, double alpha) {
  if (skipdrawing()) return;
  platform::Graphics& g = tempshape->graphics;
  g.clear();
  g.lineStyle(get_linethickness(), graphicscolour(col), alpha);
  g.moveTo(x1, y1);
  g.lineTo(x2, y2);
  drawshape(0, 0);
}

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
  if (width < 0) {
    width = -width;
    x = x - width;
  }
  if (height < 0) {
    height = -height;
    y = y - height;
  }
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

void setpixel(double x, double y, int col, double alpha) {
  if (skipdrawing()) return;
  int a = truncate32(alpha * 256);
  if (a > 255) a = 255;
  // The colour is added, not masked: a colour wider than 24 bits carries into the alpha byte.
  const uint32_t value = (static_cast<uint32_t>(a) << 24) + static_cast<uint32_t>(col);
  if (drawto) drawto->setPixel32(truncate32(x), truncate32(y), value);
}

int getpixel(double x, double y) {
  if (!drawto) return Col::TRANSPARENT;
  const int ix = truncate32(x), iy = truncate32(y);
  const uint32_t alpha = drawto->getPixel32(ix, iy) >> 24;
  if (alpha == 0) return Col::TRANSPARENT;
  return static_cast<int>(drawto->getPixel(ix, iy));
}

double get_linethickness() {
  return _linethickness;
}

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
  double r, g, b, max, min;
};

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

int hsl(double hue, double saturation, double lightness) {
  const double s = saturation, l = lightness;
  const double q = l < 0.5 ? (1 + s) * l : (s + l) - s * l;
  const double p = (l + l) - q;
  const double hh = std::fmod(hue, 360.0) / 360;
  const double red = hslChannel(hh + 0.3333333333333333, p, q);
  const double green = hslChannel(hh, p, q);
  const double blue = hslChannel(hh - 0.3333333333333333, p, q);
  return rgb(truncate32(red * 255), truncate32(green * 255), truncate32(blue * 255));
}

int gethue(int colour) {
  const Channels c = channels(colour);
  double h = (c.min + c.max) * 0.5;
  if (c.max != c.min) {
    const double d = c.max - c.min;
    if (c.max == c.r) {
      h = ((c.g - c.b) / d + (c.g < c.b ? 6 : 0)) / 6;
    } else if (c.max == c.g) {
      h = ((c.b - c.r) / d + 2) / 6;
    } else {
      h = ((c.r - c.g) / d + 4) / 6;
    }
  }
  return truncate32(h * 360);
}

double getsaturation(int colour) {
  const Channels c = channels(colour);
  if (c.max == c.min) return 0;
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

// ---------------------------------------------------------------------------------------------
// Tile sets and animations
// ---------------------------------------------------------------------------------------------

}  // namespace lanthorn::Gfx
