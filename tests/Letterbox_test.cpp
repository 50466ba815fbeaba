// Fitting a picture into a window: one scale both ways, the largest that shows all of it, the
// picture centred between bars on the two sides where the shapes differ.

#include "platform/Letterbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using platform::Letterbox::Fit;

struct Case {
  double width, height, intoWidth, intoHeight;
  std::optional<Fit> expected;  // scale, x, y, width, height
};

TEST(Letterbox, FitsThePictureWholeAndCentred) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      // The toy's 16:9 picture on screens of its own shape: no bars.
      {384, 216, 1920, 1080, Fit{5, 0, 0, 1920, 1080}},
      {384, 216, 1280, 720, Fit{10.0 / 3, 0, 0, 1280, 720}},
      {384, 216, 768, 432, Fit{2, 0, 0, 768, 432}},
      // A 4:3 screen: bars above and below.
      {384, 216, 1024, 768, Fit{8.0 / 3, 0, 96, 1024, 576}},
      // A 5:4 screen: taller bars.
      {384, 216, 1280, 1024, Fit{10.0 / 3, 0, 152, 1280, 720}},
      // A picture made for 16:10 on a 16:9 screen: bars at the sides, half a pixel each way.
      {345, 216, 1920, 1080, Fit{5, 97.5, 0, 1725, 1080}},
      // A window narrower than its height would need: bars above and below, of 135 each.
      {384, 216, 1440, 1080, Fit{3.75, 0, 135, 1440, 810}},
      // Smaller than the picture: shrunk, still whole.
      {384, 216, 192, 216, Fit{0.5, 0, 54, 192, 108}},
      // Sizes of nothing, below nothing or not numbers: no fit.
      {384, 216, 0, 1080, std::nullopt},
      {384, 216, 1920, 0, std::nullopt},
      {384, 216, -1920, -1080, std::nullopt},
      {0, 216, 1920, 1080, std::nullopt},
      {384, 216, nan, 1080, std::nullopt},
      {384, 216, 1920, inf, std::nullopt},
      {inf, 216, 1920, 1080, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " into " << c.intoWidth << "x" << c.intoHeight);
    const std::optional<Fit> fit =
        platform::Letterbox::fit(c.width, c.height, c.intoWidth, c.intoHeight);
    ASSERT_EQ(fit.has_value(), c.expected.has_value());
    if (!fit) continue;
    EXPECT_NEAR(fit->scale, c.expected->scale, 1e-12);
    EXPECT_NEAR(fit->x, c.expected->x, 1e-9);
    EXPECT_NEAR(fit->y, c.expected->y, 1e-9);
    EXPECT_NEAR(fit->width, c.expected->width, 1e-9);
    EXPECT_NEAR(fit->height, c.expected->height, 1e-9);
    // The bars on opposite sides are of one size, and the picture fills the window one way.
    EXPECT_NEAR(c.intoWidth - fit->x - fit->width, fit->x, 1e-9);
    EXPECT_NEAR(c.intoHeight - fit->y - fit->height, fit->y, 1e-9);
    EXPECT_TRUE(std::abs(fit->x) < 1e-9 || std::abs(fit->y) < 1e-9);
  }
}

}  // namespace
