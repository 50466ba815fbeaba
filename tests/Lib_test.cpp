// The event loop (window requests, the close hook, poll hooks) and how the process ends.
#include "platform/Lib.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "lanthorn/Scene.h"
#include "platform/Error.h"
#include "platform/Timer.h"
#include "tests/support/Headless.h"

namespace {

// A change of the window's size in pixels is announced on the stage, once, with the stage's size
// already the new one; a window event that changes nothing is not.
TEST(LibLoop, TheStageAnnouncesAChangeOfTheWindowsSize) {
  testsupport::Headless app;
  std::vector<std::string> seen;
  app.stage().addEventListener(platform::EventType::RESIZE, [&](platform::Event&) {
    seen.push_back(std::to_string(app.stage().stageWidth) + "x" +
                   std::to_string(app.stage().stageHeight));
  });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  testsupport::Headless::pushSdl(e);
  app.poll();
  EXPECT_TRUE(seen.empty());
  app.stage().displayState = platform::StageDisplayState::NORMAL;
  app.poll();
  app.stage().displayState = platform::StageDisplayState::FULL_SCREEN_INTERACTIVE;
  app.poll();
  app.poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"768x432", "1920x1080"}));
}

TEST(LibLoop, WindowCloseEndsTheLoop) {
  testsupport::Headless app;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  testsupport::Headless::pushSdl(quit);
  EXPECT_FALSE(platform::Lib::poll());
  EXPECT_FALSE(platform::Lib::running());
  EXPECT_FALSE(platform::Lib::poll());
}

// A close request of the window manager asks the close hook; a quit request of the system
// (SIGINT, SIGTERM) ends the loop whatever the hook says.
TEST(LibLoop, TheCloseHookDecidesOnWindowCloseButNotOnQuit) {
  struct Case {
    const char* name;
    int hook;  // -1 none, 0 refuses, 1 allows
    bool quit;
    bool endsTheLoop;
  };
  const Case cases[] = {
      {"window close, no hook", -1, false, true}, {"window close, allowed", 1, false, true},
      {"window close, refused", 0, false, false}, {"quit, no hook", -1, true, true},
      {"quit, refusing hook", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Headless app;
    int asked = 0;
    if (c.hook >= 0) {
      platform::Lib::setCloseHook([&asked, &c] {
        ++asked;
        return c.hook == 1;
      });
    }
    SDL_Event e{};
    if (c.quit) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    testsupport::Headless::pushSdl(e);
    EXPECT_EQ(platform::Lib::poll(), !c.endsTheLoop);
    EXPECT_EQ(platform::Lib::running(), !c.endsTheLoop);
    EXPECT_EQ(asked, !c.quit && c.hook >= 0 ? 1 : 0);
    platform::Lib::setCloseHook(nullptr);
  }
}

// A hook set by an object of the application points into it: once the loop has ended, it is no
// longer asked, and the next loop starts without one.
TEST(LibLoop, TheEndOfTheLoopForgetsTheCloseHook) {
  struct Quiet {};
  static const lanthorn::SceneClass quiet = lanthorn::SceneClass::of<Quiet>("Main");
  auto app =
      std::make_unique<testsupport::Headless>(testsupport::HeadlessOptions{1920, 1080, &quiet});
  int asked = 0;
  platform::Lib::setCloseHook([&asked] {
    ++asked;
    return false;
  });
  app.reset();
  app = std::make_unique<testsupport::Headless>(testsupport::HeadlessOptions{1920, 1080, &quiet});
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  testsupport::Headless::pushSdl(e);
  EXPECT_FALSE(platform::Lib::poll());
  EXPECT_EQ(asked, 0);
}

TEST(LibLoop, PollHooksRunEveryPollUntilRemoved) {
  testsupport::Headless app;
  int runs = 0;
  const int id = platform::Lib::addPollHook([&] { ++runs; });
  app.poll();
  app.poll();
  EXPECT_EQ(runs, 2);
  platform::Lib::removePollHook(id);
  app.poll();
  EXPECT_EQ(runs, 2);
}

TEST(LibLoop, AnErrorInAStepIsOfferedAsUncaughtErrorFirst) {
  testsupport::Headless app;
  const int id = platform::Lib::addPollHook([] { throw platform::Error("ERROR: in a hook"); });
  try {
    app.poll();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "ERROR: in a hook");
  }
  platform::Lib::removePollHook(id);
}

// ---- How the process ends --------------------------------------------------------------------

TEST(LibProcessEnd, UncaughtErrorWritesTheTextAndEndsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(platform::Lib::uncaught(std::make_exception_ptr(
                  platform::Error("ERROR: In loadimage, cannot find data/graphics/x.png."))),
              ::testing::ExitedWithCode(1),
              "^ERROR: In loadimage, cannot find data/graphics/x\\.png\\.\n$");
  EXPECT_EXIT(platform::Lib::uncaught(std::make_exception_ptr(platform::Error(""))),
              ::testing::ExitedWithCode(1), "^\n$");
  EXPECT_EXIT(platform::Lib::uncaught(nullptr), ::testing::ExitedWithCode(1), "^\n$");
}

TEST(LibProcessEnd, AnErrorInATimerTickEndsTheProgramWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::Headless app;
        // The program listens for no uncaught errors: drop the harness's listener.
        platform::Lib::current()->loaderInfo = platform::LoaderInfo::create(nullptr);
        platform::Timer failing(10);
        failing.run = [] { throw platform::Error("ERROR: from a tick"); };
        app.advance(10);
      },
      ::testing::ExitedWithCode(1), "ERROR: from a tick\n");
}

TEST(LibProcessEnd, ErrorBoxWritesTheTextOnStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        platform::Lib::showErrorBox("Cannot start the display: no display");
        std::exit(255);
      },
      ::testing::ExitedWithCode(255), "Cannot start the display: no display\n");
}

TEST(LibProcessEnd, ExitEndsAtOnceWithTheStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(platform::Lib::exit(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(platform::Lib::exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
