/*
 * Answers screen-size queries from a test-injected size when one is set, otherwise from SDL's
 * desktop mode of display 0, and falls back to the requested window size whenever that report
 * fails usable(). All of this is kept in one function-local static State, which
 * setScreenResolution, clearScreenResolution and setFallbackSize change.
 */
#include "platform/Capabilities.h"

#include <SDL.h>

#include <cmath>
#include <optional>
#include <utility>

namespace platform::Capabilities {

namespace {

struct State {
  std::optional<std::pair<double, double>> injected;
  int fallbackWidth = 768;
  int fallbackHeight = 432;
};

State& state() {
  static State s;
  return s;
}

std::pair<double, double> reported() {
  State& s = state();
  if (s.injected) return *s.injected;
  // Without the video subsystem SDL cannot be asked; {0, 0} then fails usable() and the fallback
  // is used.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {0, 0};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {0, 0};
  return {double(mode.w), double(mode.h)};
}

std::pair<double, double> resolution() {
  auto [w, h] = reported();
  if (usable(w, h)) return {w, h};
  return {double(state().fallbackWidth), double(state().fallbackHeight)};
}

}  // namespace

bool usable(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return false;
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
  // For example, 1920x1080 gives 1.78 and passes, while 1000x50 gives 20 and is rejected.
  const double aspect = width / height;
  return aspect >= 0.1 && aspect <= 10.0;
}

bool monitorUsable() {
  auto [w, h] = reported();
  return usable(w, h);
}

double screenResolutionX() {
  return resolution().first;
}
double screenResolutionY() {
  return resolution().second;
}

void setScreenResolution(double width, double height) {
  state().injected = std::make_pair(width, height);
}

void clearScreenResolution() {
  state().injected.reset();
}

void setFallbackSize(int width, int height) {
  // Non-positive sizes are ignored, so the fallback stays positive and the fallback path never
  // reports a zero side.
  if (width > 0 && height > 0) {
    state().fallbackWidth = width;
    state().fallbackHeight = height;
  }
}

}  // namespace platform::Capabilities
