#include "platform/Timer.h"

#include <algorithm>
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
    t->due_ += t->period_;
    ++fired;
    if (t->run) t->run();
  }
  return fired;
}

double Timer::nextDue() {
  double next = std::numeric_limits<double>::infinity();
  for (const Timer* t : timers()) {
    if (t->running_) next = std::min(next, t->due_);
  }
  return next;
}

}  // namespace platform
