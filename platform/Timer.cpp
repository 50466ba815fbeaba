#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Lib.h"

namespace platform {

namespace {
std::vector<Timer*>& timers() {
  static std::vector<Timer*> list;
  return list;
}
}  // namespace

Timer::Timer(double periodMs) : period_(periodMs), due_(Lib::milliseconds() + periodMs) {
  timers().push_back(this);
}

Timer::~Timer() {
  std::erase(timers(), this);
}

void Timer::stop() {
  running_ = false;
}

int Timer::pollAll(double now) {
  // A callback may make or destroy timers: fire from a snapshot and skip the ones gone since.
  const std::vector<Timer*> snapshot = timers();
  int fired = 0;
  for (Timer* t : snapshot) {
    if (std::find(timers().begin(), timers().end(), t) == timers().end()) continue;
    if (!t->running_ || now < t->due_) continue;
    if (t->skipUntil_ > t->due_ && t->period_ > 0) {
      // Ticks before skipUntil_ are not wanted: those slept through are let go, and the latest
      // one that has come fires only when it is not before skipUntil_ either.
      while (t->due_ + t->period_ <= now) t->due_ += t->period_;
      if (now < t->skipUntil_) {
        t->due_ += t->period_;
        continue;
      }
    }
    t->due_ += t->period_;
    ++fired;
    if (t->run) t->run();
  }
  return fired;
}

double Timer::nextDue() {
  double next = std::numeric_limits<double>::infinity();
  for (const Timer* t : timers()) {
    if (!t->running_) continue;
    // The first tick not before skipUntil_.
    double due = t->due_;
    if (t->skipUntil_ > due && t->period_ > 0) {
      due += std::ceil((t->skipUntil_ - due) / t->period_) * t->period_;
    }
    next = std::min(next, due);
  }
  return next;
}

}  // namespace platform
