#include "platform/raster/OutlineBuffer.h"

#include <cmath>
#include <numbers>

namespace platform::raster {

void OutlineBuffer::addCircle(double cx, double cy, double r, bool positive) {
  // The corners about the centre depend on the radius and the way alone: those of the last
  // circle serve again for the same (the backgrounds draw rows of equal circles).
  if (!(r == circleRadius_ && positive == circlePositive_)) {
    // Chords in fours, the first centred on angle 0: the points farthest left, right, up and
    // down lie on chords, inside the circle.
    const int n = (arcSegments(r, 2 * std::numbers::pi) + 3) / 4 * 4;
    const double half = std::numbers::pi / n;
    const double R = r / (1 - half * half / 3) * 64;
    const double cs = std::cos(2 * half), sn = std::sin(2 * half) * (positive ? 1 : -1);
    circleCorners_.resize(size_t(n));
    double c = std::cos(half), s = std::sin(half) * (positive ? 1 : -1);
    circleBox_ = {kNoBox, kNoBox, -kNoBox, -kNoBox};
    for (FT_Vector& corner : circleCorners_) {
      corner = {roundHalfAway(R * c), roundHalfAway(R * s)};
      const double c2 = c * cs - s * sn;
      s = s * cs + c * sn;
      c = c2;
      circleBox_ = {std::min(circleBox_.xMin, corner.x), std::min(circleBox_.yMin, corner.y),
                    std::max(circleBox_.xMax, corner.x), std::max(circleBox_.yMax, corner.y)};
    }
    circleRadius_ = r;
    circlePositive_ = positive;
  }
  const FT_Pos x0 = fixed(cx), y0 = fixed(cy);
  reserve(int(circleCorners_.size()), 1);
  for (const FT_Vector& corner : circleCorners_) put(x0 + corner.x, y0 + corner.y);
  close();
  grow(x0 + circleBox_.xMin, y0 + circleBox_.yMin, x0 + circleBox_.xMax, y0 + circleBox_.yMax);
}

}  // namespace platform::raster
