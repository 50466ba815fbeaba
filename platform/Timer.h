#pragma once

// The framework's repeating timer. It is polled from the event loop: on each poll a running
// timer whose due time has come fires once and its due time moves on by exactly one period,
// so a late tick is made up on the following polls, one per poll, and none is dropped. The
// first due time is one period after the timer was made. The clock is Lib::milliseconds.

#include <functional>

namespace platform {

class Timer {
 public:
  // Starts at once; set `run` to the callback.
  explicit Timer(double periodMs);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  std::function<void()> run;

  // A stopped timer fires no more.
  void stop();
  bool running() const { return running_; }
  double period() const { return period_; }
  double due() const { return due_; }

  // One poll of every running timer at the clock reading `now`; returns how many fired.
  static int pollAll(double now);
  // The earliest due time among the running timers; infinity when none runs.
  static double nextDue();

 private:
  double period_;
  double due_;
  bool running_ = true;
};

}  // namespace platform
