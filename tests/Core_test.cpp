#include "lanthorn/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Mouse.h"
#include "lanthorn/Scene.h"
#include "platform/Lib.h"
#include "platform/Timer.h"
#include "tests/support/Headless.h"

namespace {

namespace Gfx = lanthorn::Gfx;

// A scene that records every step: whether it was a catch-up step and the clock reading.
struct StepRecorder {
  struct Step {
    bool catchup;
    int clock;
  };
  static inline std::vector<Step> steps;
  void update() { steps.push_back({Gfx::skiprender, platform::Lib::getTimer()}); }
  static const lanthorn::SceneClass& cls() {
    static const lanthorn::SceneClass c =
        lanthorn::SceneClass::of<StepRecorder>("Main").method("update", &StepRecorder::update);
    return c;
  }
};

// A scene that marks one more pixel of the backbuffer every step and records pixel (0, 0).
struct Painter {
  void update() {
    Gfx::backbuffer->setPixel32(count++, 0, 0xFFFFFFFF);
    seen.push_back(Gfx::backbuffer->getPixel32(0, 0));
  }
  int count = 0;
  static inline std::vector<uint32_t> seen;
};

// A scene that records what the step gave it of the pointer, the wheel and the A key.
struct Sensor {
  struct Seen {
    int x, y, wheel;
    bool a;
  };
  void update() {
    seen.push_back({lanthorn::Mouse::x, lanthorn::Mouse::y, lanthorn::Mouse::mousewheel,
                    lanthorn::Input::justpressed(lanthorn::Key::A)});
  }
  static inline std::vector<Seen> seen;
};

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    StepRecorder::steps.clear();
    Painter::seen.clear();
    Sensor::seen.clear();
    app = std::make_unique<testsupport::Headless>(
        testsupport::HeadlessOptions{1920, 1080, &StepRecorder::cls()});
  }
  void TearDown() override { app.reset(); }

  int steps() const { return int(StepRecorder::steps.size()); }
  int catchups() const {
    int n = 0;
    for (auto s : StepRecorder::steps) n += s.catchup;
    return n;
  }

  std::unique_ptr<testsupport::Headless> app;
};

TEST_F(FrameLoop, StartUpLeavesTheLoopReadyAndTheRootOnStageOnce) {
  lanthorn::Core& core = app->root();
  EXPECT_EQ(core.TARGETFRAMERATE, 30);
  EXPECT_EQ(core.tickrate, 20);
  EXPECT_EQ(core.maxframeskip, 5);
  EXPECT_DOUBLE_EQ(core.maxelapsed, 0.0333);
  EXPECT_DOUBLE_EQ(core._rate, 1000.0 / 30);
  EXPECT_DOUBLE_EQ(core._skip, 200.0);
  EXPECT_EQ(core._framesthissecond_counter, -1);
  EXPECT_FALSE(Gfx::initrun);
  EXPECT_EQ(Gfx::get_linethickness(), 1);
  ASSERT_TRUE(core._timer);
  EXPECT_DOUBLE_EQ(core._timer->due(), 20);
  // Added to the root container twice, there once, as its topmost child.
  platform::MovieClip* current = platform::Lib::current();
  EXPECT_EQ(current->numChildren(), 1);
  EXPECT_EQ(current->getChildAt(0), &core);
  // The stage holds the root container and, above it, the screen Bitmap.
  ASSERT_EQ(app->stage().numChildren(), 2);
  EXPECT_EQ(app->stage().getChildAt(0), current);
  EXPECT_EQ(app->stage().getChildAt(1), Gfx::screen.get());
  EXPECT_EQ(steps(), 0);
}

TEST_F(FrameLoop, FirstTickRunsNoStepTheSecondRunsOneRendered) {
  app->advance(20);
  EXPECT_EQ(steps(), 0);
  app->advance(20);
  ASSERT_EQ(steps(), 1);
  EXPECT_FALSE(StepRecorder::steps[0].catchup);
  EXPECT_NEAR(app->root()._delta, 40 - 1000.0 / 30, 1e-9);
}

TEST_F(FrameLoop, ATickWithExactlyOnePeriodDueRunsOneRenderedStep) {
  app->advance(20);
  // The next tick adds nothing to a backlog of exactly one period.
  app->root()._delta = 1000.0 / 30;
  app->root()._last = 40;
  app->advance(20);
  ASSERT_EQ(steps(), 1);
  EXPECT_FALSE(StepRecorder::steps[0].catchup);
  EXPECT_EQ(app->root()._delta, 0);
}

TEST_F(FrameLoop, AStallOfASecondRunsFiveStepsAndCarriesJustUnderOnePeriod) {
  app->advance(1000);
  EXPECT_EQ(steps(), 5);
  EXPECT_EQ(catchups(), 4);
  EXPECT_FALSE(StepRecorder::steps.back().catchup);
  const double rate = 1000.0 / 30;
  EXPECT_LT(app->root()._delta, rate);
  EXPECT_GT(app->root()._delta, std::nextafter(rate, 0.0) - 1e-12);
  // The timer fired once for the stall; the late ticks come one per poll.
  EXPECT_DOUBLE_EQ(app->root()._timer->due(), 40);
}

TEST_F(FrameLoop, HundredFiftyTicksOfTwentyMillisecondsRunEightyNineSteps) {
  for (int i = 0; i < 150; ++i) app->advance(20);
  EXPECT_EQ(steps(), 89);
  EXPECT_EQ(catchups(), 0);
  // Three seconds are ninety periods; the subtractions leave the ninetieth just short.
  const double rate = 1000.0 / 30;
  EXPECT_LT(app->root()._delta, rate);
  EXPECT_GT(app->root()._delta, rate - 1e-9);
  app->advance(20);
  EXPECT_EQ(steps(), 90);
}

TEST_F(FrameLoop, FpsMaximaReadMinusOneUntilTheFirstSecondCloses) {
  EXPECT_EQ(Gfx::fps(), -1);
  EXPECT_EQ(Gfx::updatefps(), -1);
  app->runFor(1000);
  EXPECT_EQ(Gfx::fps(), -1);
  EXPECT_EQ(Gfx::updatefps(), -1);
  app->runFor(200);
  EXPECT_NEAR(Gfx::fps(), 30, 2);
  EXPECT_EQ(Gfx::fps(), Gfx::updatefps());
}

TEST_F(FrameLoop, CatchUpStepsCountInUpdateFpsOnly) {
  app->advance(20);  // the first tick opens the one-second window
  app->advance(1001);
  EXPECT_EQ(Gfx::update_fps, 0);  // the window closed on that tick: the counts moved on
  EXPECT_EQ(Gfx::updatefps(), 5);
  EXPECT_EQ(Gfx::fps(), 1);
}

TEST_F(FrameLoop, LateTicksAreMadeUpOnePerPoll) {
  app->setNow(100);
  app->poll();  // due 20: fires, due 40
  app->poll();  // 40
  app->poll();  // 60
  app->poll();  // 80
  app->poll();  // 100
  EXPECT_DOUBLE_EQ(app->root()._timer->due(), 120);
  app->poll();
  EXPECT_DOUBLE_EQ(app->root()._timer->due(), 120);
}

// A loop that sleeps until the timer's next wanted tick steps at the same clock readings as one
// that wakes for every tick of 20 ms, with fewer wake-ups: ticks that could not step are slept
// through. Each tick is served a little late, 0 to 3 ms, the same in both loops.
TEST_F(FrameLoop, SleepingToTheNextWantedTickStepsAtTheSameTimes) {
  auto clocks = [] {
    std::vector<int> c;
    for (auto s : StepRecorder::steps) c.push_back(s.clock);
    return c;
  };
  auto late = [](double due) { return double((int(due) / 20 * 7) % 4); };
  for (double due = 20; due <= 3000; due += 20) {
    app->setNow(due + late(due));
    app->poll();
  }
  const std::vector<int> everytick = clocks();
  ASSERT_GE(everytick.size(), 89u);

  StepRecorder::steps.clear();
  app.reset();
  app = std::make_unique<testsupport::Headless>(
      testsupport::HeadlessOptions{1920, 1080, &StepRecorder::cls()});
  int wakeups = 0;
  for (double due = platform::Timer::nextDue(); due <= 3000; due = platform::Timer::nextDue()) {
    app->setNow(due + late(due));
    app->poll();
    ++wakeups;
  }
  EXPECT_EQ(clocks(), everytick);
  // Of the 150 ticks, those that come short of a step by more than the millisecond kept in hand
  // are slept through.
  EXPECT_LE(wakeups, 120);
}

TEST_F(FrameLoop, WithoutClearingEveryStepOfATickIsRendered) {
  app->advance(20);
  Gfx::clearscreeneachframe = false;
  app->advance(200);
  EXPECT_EQ(steps(), 5);
  EXPECT_EQ(catchups(), 0);
}

TEST_F(FrameLoop, RenderedStepClearsTheBackbufferCatchUpStepsDoNot) {
  static const lanthorn::SceneClass painter =
      lanthorn::SceneClass::of<Painter>("Painter").method("update", &Painter::update);
  lanthorn::Scene::change(painter);
  app->advance(20);
  app->advance(1000);  // five steps: the catch-up ones keep the marks of the previous ones
  ASSERT_EQ(Painter::seen.size(), 5u);
  // Catch-up steps do not clear: the second step still sees the first one's mark.
  EXPECT_EQ(Painter::seen[1], 0xFFFFFFFFu);
  EXPECT_EQ(Painter::seen[3], 0xFFFFFFFFu);
  // The rendered step cleared before the scene drew: only its own mark is left.
  EXPECT_EQ(Painter::seen[4], 0xFF000000u);
  EXPECT_EQ(Gfx::backbuffer->getPixel32(3, 0), 0xFF000000u);
  EXPECT_EQ(Gfx::backbuffer->getPixel32(4, 0), 0xFFFFFFFFu);
}

TEST_F(FrameLoop, EachStepFeedsThePointerAndKeysToTheSceneAndClearsTheWheel) {
  static const lanthorn::SceneClass sensor =
      lanthorn::SceneClass::of<Sensor>("Sensor").method("update", &Sensor::update);
  lanthorn::Scene::change(sensor);
  app->advance(20);
  // The pointer in stage pixels, divided by the screen scale 2 and truncated toward zero.
  platform::Lib::current()->mouseX = 101;
  platform::Lib::current()->mouseY = -3;
  platform::MouseEvent wheel(platform::EventType::MOUSE_WHEEL);
  wheel.delta = -2;
  app->stage().dispatchEvent(wheel);
  app->keyDown(65, 'a');
  app->advance(20);
  ASSERT_EQ(Sensor::seen.size(), 1u);
  EXPECT_EQ(Sensor::seen[0].x, 50);
  EXPECT_EQ(Sensor::seen[0].y, -1);
  EXPECT_EQ(Sensor::seen[0].wheel, -2);
  EXPECT_TRUE(Sensor::seen[0].a);
  // The wheel is cleared at the end of the step; the key is no longer new at the next one.
  EXPECT_EQ(lanthorn::Mouse::mousewheel, 0);
  app->advance(20);
  app->advance(20);
  ASSERT_EQ(Sensor::seen.size(), 2u);
  EXPECT_EQ(Sensor::seen[1].wheel, 0);
  EXPECT_FALSE(Sensor::seen[1].a);
}

}  // namespace
