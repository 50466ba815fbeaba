#include "lanthorn/Gfx.h"

#include <cmath>
#include <cstdint>

namespace lanthorn::Gfx {

// ---------------------------------------------------------------------------------------------
// The logical screen and draw targets
// ---------------------------------------------------------------------------------------------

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
