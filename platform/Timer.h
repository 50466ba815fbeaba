#pragma once

// The framework's repeating timer. It is polled from the event loop: on each poll a running
// timer whose due time has come fires once and its due time moves on by exactly one period,
// so a late tick is made up on the following polls, one per poll, and none is dropped. The
// first due time is one period after the timer was made. The clock is Lib::milliseconds.
//
// An owner that knows its next ticks would find nothing to do may say so with skipUntil: the
// ticks due before that time are dropped (the due time still moves on by whole periods), the
// event loop sleeps through them, and a tick slept through is not made up afterwards.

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
  // Ticks that come before `ms` are not wanted: they do not fire.
  void skipUntil(double ms) { skipUntil_ = ms; }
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
  double skipUntil_ = 0;
};

}  // namespace platform
