#include "lanthorn/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lanthorn/Debug.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Mouse.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "platform/Lib.h"
#include "platform/Timer.h"
#include "tests/support/Headless.h"
#include "tests/support/TextFixture.h"

namespace {

namespace Gfx = lanthorn::Gfx;

// A scene that records every step: whether it was a catch-up step and the clock reading.
struct StepRecorder {
  struct Step {
    bool catchup;
    int clock;
  };
  static inline std::vector<Step> steps;
  // Run after each step: a slow step moves the fake clock on.
  static inline std::function<void()> after;
  void update() {
    steps.push_back({Gfx::skiprender, platform::Lib::getTimer()});
    if (after) after();
  }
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

// The pixels of one colour (opaque) in the picture's top left corner, where the debug log sits.
int inCorner(uint32_t colour) {
  int n = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) n += Gfx::backbuffer->getPixel32(x, y) == (0xFF000000u | colour);
  }
  return n;
}

// A scene that paints the whole picture blue, after noting how many white pixels the corner
// held when its step began; with a prompt, it also asks for the input line at (2, 2) with that
// prompt in red.
struct BluePainter {
  void update() {
    whiteAtStart.push_back(inCorner(0xFFFFFF));
    Gfx::backbuffer->fillRect(Gfx::backbuffer->rect(), 0xFF0000FF);
    if (!prompt.empty()) {
      lanthorn::Text::align(lanthorn::Text::LEFT);
      lanthorn::Text::input(2, 2, prompt, 0xFF0000);
    }
  }
  static inline std::vector<int> whiteAtStart;
  static inline std::string prompt;
  static const lanthorn::SceneClass& cls() {
    static const lanthorn::SceneClass c =
        lanthorn::SceneClass::of<BluePainter>("BluePainter").method("update", &BluePainter::update);
    return c;
  }
};

class CoreFrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    StepRecorder::steps.clear();
    StepRecorder::after = nullptr;
    Painter::seen.clear();
    Sensor::seen.clear();
    BluePainter::whiteAtStart.clear();
    BluePainter::prompt.clear();
    testsupport::resetTextModule();
    app = std::make_unique<testsupport::Headless>(
        testsupport::HeadlessOptions{1920, 1080, &StepRecorder::cls()});
  }
  void TearDown() override {
    app.reset();
    StepRecorder::after = nullptr;
    testsupport::resetTextModule();
  }

  int steps() const { return int(StepRecorder::steps.size()); }
  int catchups() const {
    int n = 0;
    for (auto s : StepRecorder::steps) n += s.catchup;
    return n;
  }

  std::unique_ptr<testsupport::Headless> app;
};

TEST_F(CoreFrameLoop, StartUpLeavesTheLoopReadyAndTheRootOnStageOnce) {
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

TEST_F(CoreFrameLoop, FirstTickRunsNoStepTheSecondRunsOneRendered) {
  app->advance(20);
  EXPECT_EQ(steps(), 0);
  app->advance(20);
  ASSERT_EQ(steps(), 1);
  EXPECT_FALSE(StepRecorder::steps[0].catchup);
  EXPECT_NEAR(app->root()._delta, 40 - 1000.0 / 30, 1e-9);
}

TEST_F(CoreFrameLoop, ATickWithExactlyOnePeriodDueRunsOneRenderedStep) {
  app->advance(20);
  // The next tick adds nothing to a backlog of exactly one period.
  app->root()._delta = 1000.0 / 30;
  app->root()._last = 40;
  app->advance(20);
  ASSERT_EQ(steps(), 1);
  EXPECT_FALSE(StepRecorder::steps[0].catchup);
  EXPECT_EQ(app->root()._delta, 0);
}

TEST_F(CoreFrameLoop, AStallOfASecondRunsFiveStepsAndCarriesJustUnderOnePeriod) {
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

TEST_F(CoreFrameLoop, HundredFiftyTicksOfTwentyMillisecondsRunEightyNineSteps) {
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

TEST_F(CoreFrameLoop, FpsMaximaReadMinusOneUntilTheFirstSecondCloses) {
  EXPECT_EQ(Gfx::fps(), -1);
  EXPECT_EQ(Gfx::updatefps(), -1);
  app->runFor(1000);
  EXPECT_EQ(Gfx::fps(), -1);
  EXPECT_EQ(Gfx::updatefps(), -1);
  app->runFor(200);
  EXPECT_NEAR(Gfx::fps(), 30, 2);
  EXPECT_EQ(Gfx::fps(), Gfx::updatefps());
}

TEST_F(CoreFrameLoop, CatchUpStepsCountInUpdateFpsOnly) {
  app->advance(20);  // the first tick opens the one-second window
  app->advance(1001);
  EXPECT_EQ(Gfx::update_fps, 0);  // the window closed on that tick: the counts moved on
  EXPECT_EQ(Gfx::updatefps(), 5);
  EXPECT_EQ(Gfx::fps(), 1);
}

TEST_F(CoreFrameLoop, LateTicksAreMadeUpOnePerPollAMillisecondApart) {
  app->setNow(100);
  app->poll();  // due 20: fires, two steps, just under a period left; due 40
  EXPECT_EQ(steps(), 2);
  app->poll();  // the late tick of 40 comes a millisecond later
  EXPECT_DOUBLE_EQ(app->root()._timer->due(), 40);
  // At 101 it brings the backlog to a period: a step. The next late ticks could not step and
  // are let go, one a millisecond, until the timer is back on its due times.
  for (double due : {60, 80, 100, 120, 120}) {
    app->advance(1);
    EXPECT_DOUBLE_EQ(app->root()._timer->due(), due);
  }
  ASSERT_EQ(steps(), 3);
  EXPECT_EQ(StepRecorder::steps[2].clock, 101);
}

// A loop that sleeps until the timer's next wanted tick steps at the same clock readings as one
// that wakes for every tick of 20 ms, with fewer wake-ups: ticks that could not step are slept
// through. Each tick is served a little late, 0 to 3 ms, the same in both loops.
TEST_F(CoreFrameLoop, SleepingToTheNextWantedTickStepsAtTheSameTimes) {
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

// However the loop is woken, the steps come at the same clock readings as in a loop that polls
// every millisecond and lets its timer fire every tick: woken by events every few milliseconds,
// woken only for the ticks the timer wants, or polling every millisecond itself. That holds
// through stalls, after which the late ticks are made up one a poll, and through steps slow
// enough to keep the loop busy.
TEST_F(CoreFrameLoop, StepsComeAtTheSameTimesHoweverOftenTheLoopPolls) {
  struct Scenario {
    const char* name;
    double stallAt, stallFor;   // the loop cannot poll from stallAt for stallFor ms
    double slowFrom, stepCost;  // from slowFrom on, every step takes stepCost ms
  };
  const Scenario scenarios[] = {
      {"steady", 0, 0, 0, 0},
      {"a stall of 250 ms", 1000, 250, 0, 0},
      {"a stall of a second", 1500, 1000, 0, 0},
      {"steps of 25 ms", 0, 0, 1000, 25},
      {"steps of 45 ms, slower than the steps come", 0, 0, 1000, 45},
  };
  enum class Polls { everyTickEveryMillisecond, everyMillisecond, whenDue, withEvents };
  constexpr double end = 4000;
  using Steps = std::vector<std::pair<bool, int>>;

  auto run = [&](const Scenario& sc, Polls polls) {
    StepRecorder::steps.clear();
    app.reset();
    app = std::make_unique<testsupport::Headless>(
        testsupport::HeadlessOptions{1920, 1080, &StepRecorder::cls()});
    StepRecorder::after = [&] {
      if (sc.stepCost > 0 && app->now() >= sc.slowFrom) app->setNow(app->now() + sc.stepCost);
    };
    unsigned events = 12345;
    double nextEvent = 0;
    double last = 0;  // the clock reading of the last poll
    int guard = 0;
    while (app->now() < end && ++guard < 100000) {
      const double idle = app->now();  // the loop is idle from here (after its steps)
      double next = 0;
      switch (polls) {
        case Polls::everyTickEveryMillisecond:
        case Polls::everyMillisecond:
          next = std::max(last + 1, idle);
          break;
        case Polls::whenDue:
          next = std::max(platform::Timer::nextDue(), idle);
          break;
        case Polls::withEvents:
          while (nextEvent <= last) {
            events = events * 1103515245u + 12345u;
            nextEvent += 9 + (events >> 16) % 37;  // every 9 to 45 ms
          }
          next = std::max(std::min(platform::Timer::nextDue(), nextEvent), idle);
          break;
      }
      if (next >= sc.stallAt && next < sc.stallAt + sc.stallFor) next = sc.stallAt + sc.stallFor;
      if (polls == Polls::everyTickEveryMillisecond) app->root()._timer->skipUntil(0);
      app->setNow(next);
      last = next;
      app->poll();
    }
    Steps steps;
    for (auto st : StepRecorder::steps) steps.emplace_back(st.catchup, st.clock);
    return steps;
  };

  for (const Scenario& sc : scenarios) {
    const Steps reference = run(sc, Polls::everyTickEveryMillisecond);
    ASSERT_GE(reference.size(), 60u) << sc.name;
    EXPECT_EQ(run(sc, Polls::everyMillisecond), reference) << sc.name;
    EXPECT_EQ(run(sc, Polls::whenDue), reference) << sc.name;
    EXPECT_EQ(run(sc, Polls::withEvents), reference) << sc.name;
    if (sc.stallFor >= 1000) {
      // After the stall: five steps at its end, four of them catch-up steps, and the late tick
      // on the next poll, a millisecond later, brings the next step.
      const int at = int(sc.stallAt + sc.stallFor);
      std::vector<std::pair<bool, int>> around;
      for (auto st : reference) {
        if (st.second >= at && st.second <= at + 1) around.push_back(st);
      }
      EXPECT_EQ(
          around,
          (Steps{{true, at}, {true, at}, {true, at}, {true, at}, {false, at}, {false, at + 1}}))
          << sc.name;
    }
  }
}

TEST_F(CoreFrameLoop, WithoutClearingEveryStepOfATickIsRendered) {
  app->advance(20);
  Gfx::clearscreeneachframe = false;
  app->advance(200);
  EXPECT_EQ(steps(), 5);
  EXPECT_EQ(catchups(), 0);
}

TEST_F(CoreFrameLoop, RenderedStepClearsTheBackbufferCatchUpStepsDoNot) {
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

// A scene that draws circles while asked to.
struct CircleDrawer {
  void update() {
    for (int k = 0; on && k < 20; ++k) Gfx::fillcircle(20.5 + 9 * k, 50.25, 12, 0xFF8000);
  }
  static inline bool on = false;
};

// Every step lets the library's shape age the coverage it keeps for shapes drawn again: three
// seconds after the scene stops drawing them, nothing of it is left.
TEST_F(CoreFrameLoop, CoverageKeptForShapesGoesSecondsAfterTheyAreLastDrawn) {
  static const lanthorn::SceneClass drawer = lanthorn::SceneClass::of<CircleDrawer>("CircleDrawer")
                                                 .method("update", &CircleDrawer::update);
  lanthorn::Scene::change(drawer);
  CircleDrawer::on = true;
  app->runFor(1000);
  EXPECT_GT(Gfx::tempshape->graphics.keptBytes(), 0u);
  CircleDrawer::on = false;
  app->runFor(2000);
  EXPECT_GT(Gfx::tempshape->graphics.keptBytes(), 0u);
  app->runFor(2000);
  EXPECT_EQ(Gfx::tempshape->graphics.keptBytes(), 0u);
}

TEST_F(CoreFrameLoop, EachStepFeedsThePointerAndKeysToTheSceneAndClearsTheWheel) {
  static const lanthorn::SceneClass sensor =
      lanthorn::SceneClass::of<Sensor>("Sensor").method("update", &Sensor::update);
  lanthorn::Scene::change(sensor);
  app->advance(20);
  // The pointer in stage pixels, through the factor 5 at which the 1920x1080 monitor shows the
  // picture, truncated toward zero.
  platform::Lib::current()->mouseX = 101;
  platform::Lib::current()->mouseY = -3;
  platform::MouseEvent wheel(platform::EventType::MOUSE_WHEEL);
  wheel.delta = -2;
  app->stage().dispatchEvent(wheel);
  app->keyDown(65, 'a');
  app->advance(20);
  ASSERT_EQ(Sensor::seen.size(), 1u);
  EXPECT_EQ(Sensor::seen[0].x, 20);
  EXPECT_EQ(Sensor::seen[0].y, 0);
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

// The pointer in logical pixels is the logical pixel the window shows under it, whatever the
// factor and the bars, checked against the window's own picture. Where the picture's rectangle
// lies on whole window pixels every window pixel counts; elsewhere a renderer may round the
// rectangle to whole pixels, so only the window pixels whose centre lies a pixel or more inside
// a logical pixel count.
TEST(CorePointerInLogicalPixels, IsThePixelTheWindowShowsUnderIt) {
  struct Case {
    const char* name;
    double monitorWidth, monitorHeight;
    bool windowedZoom3;  // a window at factor 2, zoomed to 3 about the centre
  };
  const Case cases[] = {
      {"1920x1080, factor 5", 1920, 1080, false},
      {"1366x768, factor 3.56 with bars", 1366, 768, false},
      {"1440x900, factor 4.17 with bars", 1440, 900, false},
      {"1280x1024, factor 4.74", 1280, 1024, false},
      {"no usable monitor: 768x432, factor 2", 0, 0, false},
      {"a window zoomed to 3", 1920, 1080, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Headless app({c.monitorWidth, c.monitorHeight, &StepRecorder::cls()});
    if (c.windowedZoom3) {
      Gfx::fullscreen = false;
      Gfx::updategraphicsmode();
      Gfx::setzoom(3);
      app.poll();
    }
    // Every logical pixel in a colour of its own, never black.
    const int w = Gfx::screenwidth, h = Gfx::screenheight;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Gfx::backbuffer->setPixel32(x, y, 0xFF000000u | uint32_t(x + 1) << 12 | uint32_t(y + 1));
      }
    }
    int ww = 0, wh = 0;
    const std::vector<uint32_t> window = platform::Lib::readWindowPixels(ww, wh);
    ASSERT_GT(ww, 0);
    const double k = Gfx::screen->scaleX, x0 = Gfx::screen->x, y0 = Gfx::screen->y;
    const bool whole = k == std::floor(k) && x0 == std::floor(x0) && y0 == std::floor(y0);
    const double margin = whole ? 0.5 : 1;
    // Whether the centre of window pixel `at` lies at least `margin` inside a logical pixel.
    auto inside = [&](double from, int at) {
      const double u = (at + 0.5 - from) / k;
      return (u - std::floor(u)) * k >= margin - 1e-9 && (std::ceil(u) - u) * k >= margin - 1e-9;
    };
    int checked = 0;
    Gfx::skiprender = true;  // steps that only take the pointer in
    for (int wy = 0; wy < wh; wy += 7) {
      for (int wx = 0; wx < ww; wx += 5) {
        if (!inside(x0, wx) || !inside(y0, wy)) continue;
        const uint32_t shown = window[size_t(wy) * size_t(ww) + size_t(wx)] & 0xFFFFFF;
        if (shown == 0) continue;  // a bar
        platform::Lib::current()->mouseX = wx;
        platform::Lib::current()->mouseY = wy;
        app.root().doupdate();
        ASSERT_EQ(lanthorn::Mouse::x, int(shown >> 12) - 1) << wx << "," << wy;
        ASSERT_EQ(lanthorn::Mouse::y, int(shown & 0xFFF) - 1) << wx << "," << wy;
        ++checked;
      }
    }
    Gfx::skiprender = false;
    EXPECT_GT(checked, (ww / 5) * (wh / 7) / 8);
  }
}

// The loop across the marks where a 32-bit millisecond count stops (2^31 ms, 24.8 days) or wraps
// (2^32 ms, 49.7 days), and far beyond (100 days): started 1.5 s before the mark, three seconds
// of 20 ms ticks run the same 89 steps as from a clock at 0, half of them past the mark.
class CoreLongUptime : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override { StepRecorder::steps.clear(); }
};

TEST_P(CoreLongUptime, ThirtyStepsASecondAcrossTheMark) {
  const double mark = GetParam();
  testsupport::Headless app({1920, 1080, &StepRecorder::cls(), mark - 1500});
  EXPECT_DOUBLE_EQ(app.root()._timer->due(), mark - 1480);
  int beforeMark = 0;
  for (int i = 0; i < 150; ++i) {
    app.advance(20);
    if (app.now() < mark) beforeMark = int(StepRecorder::steps.size());
  }
  EXPECT_EQ(StepRecorder::steps.size(), 89u);
  EXPECT_EQ(int(StepRecorder::steps.size()) - beforeMark, 45);
  for (const auto& step : StepRecorder::steps) EXPECT_FALSE(step.catchup);
  const double rate = 1000.0 / 30;
  EXPECT_LT(app.root()._delta, rate);
  EXPECT_GT(app.root()._delta, rate - 1e-6);
  EXPECT_DOUBLE_EQ(app.root()._time, mark + 1500);
  // A stall past the mark still catches up at most five steps, and the pace goes on.
  app.advance(1000);
  EXPECT_EQ(StepRecorder::steps.size(), 94u);
  app.runFor(1000);
  EXPECT_NEAR(double(StepRecorder::steps.size()), 124, 1);
}

INSTANTIATE_TEST_SUITE_P(Core, CoreLongUptime,
                         ::testing::Values(2147483648.0, 4294967296.0, 100 * 86400000.0));
// The debug log on the picture: drawn by the rendered step after the scene, white on a black
// outline in the top left corner, and only once something has been logged.
TEST_F(CoreFrameLoop, RenderedStepDrawsTheDebugLogOverTheScene) {
  lanthorn::Scene::change(BluePainter::cls());
  app->advance(20);
  app->advance(20);
  EXPECT_EQ(inCorner(0xFFFFFF), 0);  // nothing logged: the scene's blue only
  EXPECT_EQ(inCorner(0x000000), 0);
  lanthorn::Debug::log("HELLO");
  app->advance(40);
  EXPECT_GT(inCorner(0xFFFFFF), 20);
  EXPECT_GT(inCorner(0x000000), 20);
  EXPECT_EQ(Gfx::backbuffer->getPixel32(0, 0), 0xFF0000FFu);  // outside the outline
  EXPECT_EQ(Gfx::backbuffer->getPixel32(300, 150), 0xFF0000FFu);
}

TEST_F(CoreFrameLoop, CatchUpStepsLeaveTheDebugLogOut) {
  lanthorn::Scene::change(BluePainter::cls());
  lanthorn::Debug::log("HELLO");
  app->advance(20);
  app->advance(20);
  BluePainter::whiteAtStart.clear();
  app->advance(1000);  // four catch-up steps, then the rendered one
  // The first step finds the log the previous rendered step drew; every later one finds only
  // the blue its predecessor painted, since a catch-up step draws no log.
  ASSERT_EQ(BluePainter::whiteAtStart.size(), 5u);
  EXPECT_GT(BluePainter::whiteAtStart[0], 20);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(BluePainter::whiteAtStart[i], 0) << "step " << i;
  EXPECT_GT(inCorner(0xFFFFFF), 20);
}

TEST_F(CoreFrameLoop, TheDebugLogLiesOverTheInputLine) {
  // The input line's prompt and the log's newest line: the same text in the same font and
  // size at the same place, (2, 2); the log's outline and text cover the red prompt whole.
  lanthorn::Scene::change(BluePainter::cls());
  BluePainter::prompt = "HELLO";
  app->advance(20);
  app->advance(20);
  EXPECT_GT(inCorner(0xFF0000), 20);
  lanthorn::Debug::log("HELLO");
  app->advance(40);
  EXPECT_GT(inCorner(0xFFFFFF), 20);
  EXPECT_EQ(inCorner(0xFF0000), 0);
}

}  // namespace
