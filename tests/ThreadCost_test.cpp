// Whether the threads that blend shapes pay for themselves: only for shapes with few spans for
// their work, as counted over the last picture's worth of work.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/raster/ThreadCost.h"

using platform::raster::ThreadCost;

namespace {

constexpr int64_t kPicture = 100000;  // the work of a picture

// A picture of 100 shapes with this many spans for each unit of their work.
void picture(ThreadCost& cost, double spansPerWork) {
  for (int i = 0; i < 100; ++i) {
    cost.count(kPicture / 100, int64_t(spansPerWork * kPicture / 100), kPicture);
  }
}

// Large fills have about one span for each 100 units of work, crowds of outlines three times as
// many or more: the threads pay up to one span for each 50.
TEST(ThreadCost, ThreadsPayForShapesWithFewSpansForTheirWork) {
  const struct {
    double spansPerWork;
    bool pay;
  } cases[] = {{0, true}, {0.01, true}, {0.02, true}, {0.021, false}, {0.035, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spansPerWork);
    ThreadCost cost;
    picture(cost, c.spansPerWork);
    EXPECT_EQ(cost.threadsPay(), c.pay);
    // And back: the verdict is the last picture's.
    picture(cost, c.pay ? 0.035 : 0.01);
    EXPECT_EQ(cost.threadsPay(), !c.pay);
  }
}

// The verdict changes once a whole picture's worth of work is counted, not with a few shapes of
// another kind; a picture of both kinds counts them together.
TEST(ThreadCost, TheVerdictIsThatOfAWholePicturesWorth) {
  ThreadCost cost;
  EXPECT_TRUE(cost.threadsPay());                // until measured
  cost.count(kPicture / 2, kPicture, kPicture);  // half a picture, all of it spans
  EXPECT_TRUE(cost.threadsPay());
  cost.count(kPicture / 2, 0, kPicture);
  EXPECT_FALSE(cost.threadsPay());  // 1 span for each unit of work
  cost.count(kPicture * 9 / 10, 0, kPicture);
  EXPECT_FALSE(cost.threadsPay());
  cost.count(kPicture / 10, kPicture / 100, kPicture);  // 1 for each 100 over the picture
  EXPECT_TRUE(cost.threadsPay());
}

}  // namespace
