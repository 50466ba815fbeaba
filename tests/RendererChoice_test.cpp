// The order in which the window's renderer is asked for: what is tried, with the framebuffer
// hint as it stands at each try, and where the tries stop.

#include "platform/RendererChoice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Stands for a renderer that was made; never used as one.
SDL_Renderer* madeRenderer() {
  alignas(16) static char token;
  return reinterpret_cast<SDL_Renderer*>(&token);
}

std::string flagsName(Uint32 flags) {
  if (flags == 0) return "any";
  if (flags == SDL_RENDERER_SOFTWARE) return "software";
  if (flags == (SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) return "accelerated";
  return "flags " + std::to_string(flags);
}

std::string hintNow() {
  const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  return hint ? std::string(" (hint ") + hint + ")" : "";
}

// Steps that write what is asked of them; the try numbered `madeAt` (from 0) makes a renderer,
// and starting the video again works unless `restartFails`.
struct Recorder {
  int madeAt = -1;
  bool restartFails = false;
  std::vector<std::string> asked;
  int tries = 0;

  platform::RendererChoice::Steps steps() {
    platform::RendererChoice::Steps s;
    s.create = [this](Uint32 flags) {
      asked.push_back(flagsName(flags) + hintNow());
      return tries++ == madeAt ? madeRenderer() : nullptr;
    };
    s.restartVideo = [this] {
      asked.push_back("restart" + hintNow());
      return !restartFails;
    };
    return s;
  }
};

struct Case {
  const char* name;
  bool softwareOnly;
  int madeAt;
  bool restartFails;
  std::vector<std::string> asked;
  bool made;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class RendererChoiceOrder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION); }
  void TearDown() override { SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION); }
};

TEST_P(RendererChoiceOrder, TriesInTurnAndStopsAtTheFirstMade) {
  const Case& c = GetParam();
  Recorder recorder;
  recorder.madeAt = c.madeAt;
  recorder.restartFails = c.restartFails;
  const Uint32 wanted = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* renderer =
      platform::RendererChoice::create(wanted, c.softwareOnly, recorder.steps());
  EXPECT_EQ(recorder.asked, c.asked);
  EXPECT_EQ(renderer, c.made ? madeRenderer() : nullptr);
}

const std::string own = " (hint 0)";

INSTANTIATE_TEST_SUITE_P(
    RendererChoice, RendererChoiceOrder,
    ::testing::Values(
        Case{"device_wanted", false, 0, false, {"accelerated"}, true},
        Case{"device_software", false, 1, false, {"accelerated", "software"}, true},
        Case{"device_any", false, 2, false, {"accelerated", "software", "any"}, true},
        Case{"device_none", false, -1, false, {"accelerated", "software", "any"}, false},
        // The window's own surface first (X11 has one) ...
        Case{"own_surface", true, 0, false, {"software" + own}, true},
        // ... then, where there is none (Wayland), the hint dropped before the video starts
        // again, and SDL free to put the surface into a texture.
        Case{"texture_surface", true, 1, false, {"software" + own, "restart", "software"}, true},
        Case{
            "software_any", true, 2, false, {"software" + own, "restart", "software", "any"}, true},
        Case{"software_none",
             true,
             -1,
             false,
             {"software" + own, "restart", "software", "any"},
             false},
        // No window after the restart: nothing more to try.
        Case{"restart_fails", true, -1, true, {"software" + own, "restart"}, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
