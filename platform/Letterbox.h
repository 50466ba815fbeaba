#pragma once

// Fitting a picture into a window so that all of it shows with its shape kept: one scale both
// ways, the largest at which the picture still fits, and the picture centred, so that where the
// shapes differ the window shows bars of equal size on two opposite sides (left and right for a
// window wider than the picture, top and bottom for a taller one). Pure arithmetic, in window
// pixels; the stage's SHOW_ALL mode and the library's full-screen picture both place by it, at
// start and again whenever the window's size changes.

#include <optional>

namespace platform::Letterbox {

// Where the picture lands: its scale, its top-left corner and its size in the window.
struct Fit {
  double scale = 1;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Fit&) const = default;
};

// The fit of a picture of width x height into a window of intoWidth x intoHeight; none when a
// size is not a positive finite number (a window of no size shows no picture).
std::optional<Fit> fit(double width, double height, double intoWidth, double intoHeight);

}  // namespace platform::Letterbox
