#pragma once

// Whether the threads that blend a surface's shapes pay for themselves there, as measured on the
// pictures themselves.

#include <cstdint>

namespace platform::raster {

// The process's CPU time for a unit of shapes' work, with the shapes of large pictures blended
// by threads, against with each shape blended by this thread as it is drawn. Threads are used
// while they cost at most kMostCostOfThreads times as much: past that their quicker pictures
// cost more than they are worth. Crowds of outlines that reach several bands are the case (many
// short spans, kept, handed over and read again: about twice one thread's CPU time), large
// filled shapes not (about one and a half times).
//
// Each way is measured over stretches of kStretchPictures pictures' work, from the CPU time the
// process took between their ends. After every kStretchesBetweenTrials stretches of the way that
// pays, one stretch tries the other, and the cheaper is kept.
class ThreadCost {
 public:
  static constexpr double kMostCostOfThreads = 1.75;
  static constexpr int kStretchPictures = 8;
  static constexpr int kStretchesBetweenTrials = 20;

  // Whether the shapes of large pictures wait to be blended by threads, or are blended as they
  // are drawn.
  bool threads() const { return threads_; }
  // Counts work done the way threads() says: blended by threads (a picture's shapes that
  // waited) or as drawn. pictureWork is the work of a whole picture, which sizes the stretches.
  // True when a stretch has ended: then call stretchEnded with the process's CPU time.
  bool done(int64_t work, int64_t pictureWork);
  // Ends the stretch at this CPU time of the process (ns), and starts the next.
  void stretchEnded(int64_t cpu);

  // The measured costs, ns a unit of work (0: not yet measured).
  double threadsCost() const { return threadsCost_; }
  double oneCost() const { return oneCost_; }

 private:
  bool threads_ = true;
  // Whether the stretch tries the way that does not pay.
  bool trial_ = false;
  // Stretches since the last trial.
  int sinceTrial_ = 0;
  // The stretch so far: its work, the work that ends it, and the CPU time at its start (-1: the
  // first stretch, which only starts the clock: the threads' first pictures grow what they keep
  // and do not count).
  int64_t work_ = 0, end_ = 0;
  int64_t startCpu_ = -1;
  double threadsCost_ = 0, oneCost_ = 0;
};

}  // namespace platform::raster
