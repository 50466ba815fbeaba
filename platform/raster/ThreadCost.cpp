#include "platform/raster/ThreadCost.h"

namespace platform::raster {

bool ThreadCost::done(int64_t work, int64_t pictureWork) {
  if (end_ == 0) end_ = kStretchPictures * pictureWork;
  work_ += work;
  return work_ >= end_;
}

void ThreadCost::stretchEnded(int64_t cpu) {
  if (startCpu_ >= 0 && work_ > 0) {
    const double cost = double(cpu - startCpu_) / double(work_);
    (threads_ ? threadsCost_ : oneCost_) = cost;
  }
  startCpu_ = cpu;
  work_ = 0;
  end_ = 0;
  if (threadsCost_ == 0 || oneCost_ == 0) {
    // Each way measured first: the threads, then one thread, as a trial of it.
    threads_ = threadsCost_ == 0;
    trial_ = !threads_;
    return;
  }
  const bool pay = threadsCost_ <= kMostCostOfThreads * oneCost_;
  if (trial_ || threads_ != pay) {
    // A trial ended, or the way it measured no longer pays: the one that pays.
    trial_ = false;
    sinceTrial_ = 0;
    threads_ = pay;
  } else if (++sinceTrial_ >= kStretchesBetweenTrials) {
    trial_ = true;
    threads_ = !threads_;
  }
}

}  // namespace platform::raster
