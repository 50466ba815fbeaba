/*
 * Computes the largest uniform scale and centred offset that fit a picture inside a window,
 * rejecting non-positive or non-finite sizes.
 */
#include "platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform::Letterbox {

std::optional<Fit> fit(double width, double height, double intoWidth, double intoHeight) {
  for (double side : {width, height, intoWidth, intoHeight}) {
    if (!std::isfinite(side) || side <= 0) return std::nullopt;
  }
  Fit f;
  // The smaller ratio keeps both sides inside: 768x432 into 1000x1000 gives scale 1000/768, size
  // 1000x562.5, and y 218.75.
  f.scale = std::min(intoWidth / width, intoHeight / height);
  f.width = width * f.scale;
  f.height = height * f.scale;
  f.x = intoWidth * 0.5 - f.width * 0.5;
  f.y = intoHeight * 0.5 - f.height * 0.5;
  return f;
}

}  // namespace platform::Letterbox
