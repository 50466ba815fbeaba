#pragma once

// The framework's repeating timer. It is polled from the event loop: on each poll a running
// timer whose due time has come fires once and its due time moves on by exactly one period,
// so a late tick is made up on the following polls, one per poll, and none is dropped. The
// first due time is one period after the timer was made. The clock is Lib::milliseconds.
//
// A tick is served where a loop that polls every millisecond would serve it: at its due time,
// or, when it is late, a millisecond after the tick before it; never while the loop was busy
// (see loopIdle). So a timer fires at most once a millisecond, and the late ticks after a stall
// come one a millisecond rather than all at once.
//
// An owner that knows its next ticks would find nothing to do may say so with skipUntil: the
// ticks that would be served before that time are let go without firing (the due time still
// moves on by whole periods), whenever the loop gets to them, and the event loop sleeps through
// them. A tick is wanted or not by the time it would be served, not by the time the loop wakes.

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
  // Ticks served before `ms` are not wanted: they do not fire.
  void skipUntil(double ms) { skipUntil_ = ms; }
  bool running() const { return running_; }
  double period() const { return period_; }
  // The due time of the next tick.
  double due() const { return due_; }

  // One poll of every running timer at the clock reading `now`; returns how many fired.
  static int pollAll(double now);
  // When the event loop should poll next for the timers: the earliest time at which a running
  // timer's next wanted tick is served; infinity when none runs.
  static double nextDue();
  // The event loop has done the work of a poll and waits from the clock reading `now` on: the
  // ticks that came while it worked are served from then on.
  static void loopIdle(double now);

 private:
  // The earliest time the next tick can be served: a millisecond after the last one, and not
  // before the loop went idle.
  double earliestServe() const;
  // The time the k-th tick from now (k from 1) is served, and the number of ticks served by
  // `time`.
  double servedAt(double k) const;
  double servedBy(double time) const;
  // The first tick (k from 1) that is served at or after skipUntil.
  double firstWanted() const;

  double period_;
  double due_;
  bool running_ = true;
  double skipUntil_ = 0;
  // When the last tick was served (fired, or let go unwanted).
  double served_;
};

}  // namespace platform
