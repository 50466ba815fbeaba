#pragma once

// Pixels to the rasteriser's 26.6 fixed point.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::raster {

// std::lround without the library call, for |v| < 2^62: v less its whole part is exact. Without
// branches: the fractions of a circle's corners go either way at random.
inline FT_Pos roundHalfAway(double v) {
  const auto i = FT_Pos(v);
  const double f = v - double(i);
  return i + FT_Pos(f >= 0.5) - FT_Pos(f <= -0.5);
}

// Pixels to the rasteriser's 26.6 fixed point, rounded to the nearest 64th.
inline FT_Pos fixed(double v) {
  const double s = v * 64;
  return FT_Pos(s >= 0 ? s + 0.5 : s - 0.5);
}

}  // namespace platform::raster
