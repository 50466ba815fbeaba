// The repeating timer, against a fake clock.
#include "platform/Timer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/Lib.h"

namespace {

using platform::Lib::setClock;

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock([this] { return now; });
  }
  void TearDown() override { setClock(nullptr); }
  double now = 1000;
};

TEST_F(Timers, FirstDueOnePeriodAfterCreationAndEachPollFiresAtMostOnceAMillisecond) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  EXPECT_DOUBLE_EQ(timer.due(), 1020);
  platform::Timer::pollAll(1019);
  EXPECT_TRUE(fired.empty());
  // A stall of 100 ms: one tick a poll, and the late ones a millisecond apart, the due time
  // moving on by exactly one period each.
  for (now = 1100; now < 1107; ++now) {
    platform::Timer::pollAll(now);
    platform::Timer::pollAll(now);
  }
  EXPECT_EQ(fired, (std::vector<double>{1100, 1101, 1102, 1103, 1104}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1120);
  timer.stop();
  platform::Timer::pollAll(5000);
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_EQ(platform::Timer::nextDue(), std::numeric_limits<double>::infinity());
}

TEST_F(Timers, TicksServedBeforeTheSkipTimeDoNotFireWhenEverTheLoopWakes) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  timer.skipUntil(1065);
  // The loop is told to sleep to the first tick at or after 1065: the one due at 1080.
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1080);
  // Woken by an event after the skip time: the ticks due at 1020, 1040 and 1060 came before it
  // and are let go; none fires at the event's time.
  now = 1070;
  platform::Timer::pollAll(now);
  EXPECT_TRUE(fired.empty());
  EXPECT_DOUBLE_EQ(timer.due(), 1080);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1080);
  // Woken late, past two ticks: the first fires now, the second is made up a millisecond later.
  now = 1105;
  platform::Timer::pollAll(now);
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1105}));
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1106);
  now = 1106;
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1105, 1106}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  // A skip time among late ticks: those a millisecond apart before it are let go, and the loop
  // sleeps to the first one at it.
  timer.skipUntil(0);
  now = 1200;
  platform::Timer::pollAll(now);  // 1120 fires
  EXPECT_EQ(fired.size(), 3u);
  timer.skipUntil(1203.5);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1204);
  now = 1202;
  platform::Timer::pollAll(now);  // 1140 and 1160 let go at 1201 and 1202
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_DOUBLE_EQ(timer.due(), 1180);
  now = 1204;
  platform::Timer::pollAll(now);  // 1180 let go at 1203, 1200 fires at 1204
  EXPECT_EQ(fired, (std::vector<double>{1105, 1106, 1200, 1204}));
  EXPECT_DOUBLE_EQ(timer.due(), 1220);
}

// A tick cannot be served while the loop works: the late ones come after it has gone idle.
TEST_F(Timers, LateTicksComeOnceTheLoopIsIdleAgain) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  now = 1100;
  platform::Timer::pollAll(now);    // 1020 fires late
  platform::Timer::loopIdle(1130);  // and its work goes on until 1130
  // The late ticks from 1040 on come at 1130, 1131, 1132, 1133 ...; the first wanted is 1100's.
  timer.skipUntil(1132.5);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1133);
  now = 1133;
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1100, 1133}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  platform::Timer::loopIdle(-std::numeric_limits<double>::infinity());
}

TEST_F(Timers, ACallbackMayDestroyAnotherTimer) {
  auto second = std::make_unique<platform::Timer>(10);
  int secondFired = 0;
  second->run = [&] { ++secondFired; };
  platform::Timer first(5);
  first.run = [&] { second.reset(); };
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1005);
  platform::Timer::pollAll(2000);
  EXPECT_EQ(secondFired, 1);  // it was polled before `first` in this pass
  platform::Timer::pollAll(2000);
  EXPECT_EQ(secondFired, 1);
}

TEST_F(Timers, GetTimerTruncatesTheClock) {
  now = 1234.9;
  EXPECT_EQ(platform::Lib::getTimer(), 1234);
  now = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(platform::Lib::getTimer(), 0);
  setClock(nullptr);
  const int a = platform::Lib::getTimer();
  SDL_Delay(5);
  EXPECT_GE(platform::Lib::getTimer(), a + 4);
}

}  // namespace
