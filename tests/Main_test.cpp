/*
 * Checks that headless start-up leaves Main as its single scene and that Escape ends the process
 * with status 0 once a step has run.
 */
#include "app/Main.h"

#include <gtest/gtest.h>

#include "lanthorn/Scene.h"
#include "tests/support/Headless.h"

namespace {

TEST(MainScene, StartUpMakesMainAsTheOnlyScene) {
  testsupport::Headless app;
  ASSERT_EQ(lanthorn::Scene::scenelist.size(), 1u);
  EXPECT_EQ(lanthorn::Scene::scenelist[0].sceneclass, &Main::sceneclass());
  EXPECT_EQ(lanthorn::Scene::scenelist[0].sceneclass->name, "Main");
  app.runFor(500);  // steps without Escape go on
}

TEST(MainScene, EscapeEndsTheProcessWithStatusZeroAfterTheStep) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit happens inside the second advance, so reaching std::exit(7) would mean Escape went
  // unhandled.
  EXPECT_EXIT(
      {
        testsupport::Headless app;
        app.keyDown(27, 27);
        app.advance(20);  // no step in the first tick
        app.advance(20);
        std::exit(7);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
