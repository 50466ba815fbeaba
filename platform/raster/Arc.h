#pragma once

// How finely circles and arcs are cut into chords on their way to the rasteriser.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::raster {

// The largest distance between a circle and the chords that stand for it, in pixels.
constexpr double kArcTolerance = 0.025;
constexpr int kMaxArcSegments = 8192;

// Chords for an arc of the circle of radius r: how many for the angle (at least one), within
// the tolerance.
inline int arcChords(double r, double angle) {
  const double step =
      r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : std::numbers::pi / 4;
  return int(std::clamp(std::ceil(angle / step), 1.0, double(kMaxArcSegments)));
}

// Chords for a whole circle or a part of one that stands for a circle: at least eight.
inline int arcSegments(double r, double angle) {
  return std::max(8, arcChords(r, angle));
}

}  // namespace platform::raster
