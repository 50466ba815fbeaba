// The monitor's size, and the fallback when its report is unusable.
#include "platform/Capabilities.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

namespace {

TEST(Capabilities, UsableMonitorSizes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each case is width, height and whether the pair is usable: zero, negative, NaN and infinite
  // sides fail, as do 20000x1080 and 5000x400, while 1x1 passes.
  const std::vector<std::tuple<double, double, bool>> cases = {
      {1920, 1080, true}, {1080, 1920, true},   {640, 480, true},     {7680, 4320, true},
      {1920, 0, false},   {0, 1080, false},     {-1920, 1080, false}, {nan, 1080, false},
      {1920, inf, false}, {20000, 1080, false}, {5000, 400, false},   {1, 1, true}};
  for (auto [w, h, usable] : cases) {
    EXPECT_EQ(platform::Capabilities::usable(w, h), usable) << w << "x" << h;
  }
  // The fallback is set before the unusable 1366x0 report, so both readers return 768x432 in its
  // place and monitorUsable is false.
  platform::Capabilities::setFallbackSize(768, 432);
  platform::Capabilities::setScreenResolution(1366, 0);
  EXPECT_EQ(platform::Capabilities::screenResolutionX(), 768);
  EXPECT_EQ(platform::Capabilities::screenResolutionY(), 432);
  EXPECT_FALSE(platform::Capabilities::monitorUsable());
  // A usable report then takes the place of the fallback.
  platform::Capabilities::setScreenResolution(1366, 768);
  EXPECT_EQ(platform::Capabilities::screenResolutionX(), 1366);
  // The resolution lives in static state, so the report is cleared so that later tests do not
  // inherit it.
  platform::Capabilities::clearScreenResolution();
}

}  // namespace
