// Whether the threads that blend shapes pay for themselves: each way is measured over stretches
// of pictures, the cheaper kept, and the other tried again now and then.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/raster/ThreadCost.h"

using platform::raster::ThreadCost;

namespace {

constexpr int64_t kWork = 1000;  // of a picture

// A measured run: the process's CPU time so far, and the ways of the stretches, "t" for threads
// and "1" for one thread.
struct Measured {
  ThreadCost cost;
  int64_t cpu = 0;
  std::string ways;

  // One stretch of pictures, costing (ns a unit of work) as the way it measures does.
  void stretch(double threadsCost, double oneCost) {
    const bool threads = cost.threads();
    ways += threads ? "t" : "1";
    int pictures = 1;
    while (!cost.done(kWork, kWork)) ++pictures;
    ASSERT_EQ(pictures, ThreadCost::kStretchPictures);
    cpu += int64_t((threads ? threadsCost : oneCost) * double(pictures * kWork));
    cost.stretchEnded(cpu);
  }
};

// The first stretch only starts the clock; then the threads, then one thread, are measured, and
// the threads are kept while they cost at most 1.75 times one thread's CPU time.
TEST(ThreadCost, EachWayIsMeasuredAndThreadsAreKeptWhileTheyCostAtMostTheirShareMore) {
  const struct {
    double ratio;
    bool threads;
  } cases[] = {{0.6, true}, {1.2, true}, {1.75, true}, {1.8, false}, {3.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    Measured run;
    for (int i = 0; i < 3; ++i) run.stretch(c.ratio, 1.0);
    EXPECT_EQ(run.ways, "tt1");
    EXPECT_DOUBLE_EQ(run.cost.threadsCost(), c.ratio);
    EXPECT_DOUBLE_EQ(run.cost.oneCost(), 1.0);
    EXPECT_EQ(run.cost.threads(), c.threads);
  }
}

// Every 20 stretches of the way that pays, one stretch tries the other; a trial that finds it
// cheaper keeps it.
TEST(ThreadCost, TheOtherWayIsTriedEveryTwentyStretches) {
  Measured pay;
  for (int i = 0; i < 3 + 45; ++i) pay.stretch(1.2, 1.0);
  EXPECT_EQ(pay.ways, "tt1" + std::string(20, 't') + "1" + std::string(20, 't') + "1ttt");

  Measured dear;
  for (int i = 0; i < 3 + 21; ++i) dear.stretch(2.5, 1.0);
  EXPECT_EQ(dear.ways, "tt1" + std::string(20, '1') + "t");
  EXPECT_FALSE(dear.cost.threads());
  // The scene changed: now the threads are cheap, and the next trial finds it.
  for (int i = 0; i < 21; ++i) dear.stretch(1.1, 1.0);
  EXPECT_EQ(dear.ways.substr(24), std::string(20, '1') + "t");
  EXPECT_TRUE(dear.cost.threads());
}

// A stretch that finds its own way no longer paying leaves it at once.
TEST(ThreadCost, AWayThatStopsPayingIsLeftAtOnce) {
  Measured run;
  for (int i = 0; i < 3 + 5; ++i) run.stretch(1.2, 1.0);
  ASSERT_TRUE(run.cost.threads());
  run.stretch(2.5, 1.0);
  EXPECT_FALSE(run.cost.threads());
  run.stretch(2.5, 1.0);
  EXPECT_EQ(run.ways,
            "tt1ttttt"
            "t"
            "1");
  // And one thread measured dear enough (the threads' last cost over 1.75) brings them back.
  run.stretch(2.5, 1.5);
  EXPECT_TRUE(run.cost.threads());
}

}  // namespace
