/*
 * Holds threadsPay() until a picture's worth of work is counted, then judges spans against work
 * and starts counting again.
 */
#include "platform/raster/ThreadCost.h"

namespace platform::raster {

void ThreadCost::count(int64_t work, int64_t spans, int64_t pictureWork) {
  work_ += work;
  spans_ += spans;
  if (work_ < pictureWork || work_ <= 0) return;
  // For example, 800 spans over 50,000 work gives 800 <= 0.02 * 50,000 = 1,000, so threads pay.
  threadsPay_ = double(spans_) <= kMostSpansPerWork * double(work_);
  work_ = 0;
  spans_ = 0;
}

}  // namespace platform::raster
