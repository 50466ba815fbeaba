#include "lanthorn/Gfx.h"

#include <cmath>
#include <cstdint>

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

// ---------------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------------

namespace {

// A real channel value truncated toward zero to 32 bits; NaN gives 0.
int truncateChannel(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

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
  return rgb(truncateChannel(red * 255), truncateChannel(green * 255), truncateChannel(blue * 255));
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
  return truncateChannel(h * 360);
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
