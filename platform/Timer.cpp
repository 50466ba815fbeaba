#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Lib.h"

namespace platform {

namespace {

constexpr double kNever = -std::numeric_limits<double>::infinity();

std::vector<Timer*>& timers() {
  static std::vector<Timer*> list;
  return list;
}

// When the event loop last went idle after a poll.
double& idleSince() {
  static double since = kNever;
  return since;
}

}  // namespace

Timer::Timer(double periodMs)
    : period_(periodMs), due_(Lib::milliseconds() + periodMs), served_(kNever) {
  timers().push_back(this);
}

Timer::~Timer() {
  std::erase(timers(), this);
}

void Timer::stop() {
  running_ = false;
}

void Timer::loopIdle(double now) {
  idleSince() = now;
}

double Timer::earliestServe() const {
  return std::max(served_ + 1, idleSince());
}

// The k-th tick is served at its due time, or a millisecond after the one before it, or once
// the loop is idle again, whichever is last: max(due + (k - 1) period, base + k - 1).
double Timer::servedAt(double k) const {
  return std::max(due_ + (k - 1) * std::max(period_, 0.0), earliestServe() + k - 1);
}

double Timer::servedBy(double time) const {
  const double base = earliestServe();
  if (base > time || due_ > time) return 0;
  const double byBase = std::floor(time - base) + 1;
  if (period_ <= 0) return byBase;
  return std::min(std::floor((time - due_) / period_) + 1, byBase);
}

double Timer::firstWanted() const {
  if (period_ <= 0 || servedAt(1) >= skipUntil_) return 1;
  return std::min(std::ceil((skipUntil_ - due_) / period_) + 1,
                  std::ceil(skipUntil_ - earliestServe()) + 1);
}

int Timer::pollAll(double now) {
  // A callback may make or destroy timers: fire from a snapshot and skip the ones gone since.
  const std::vector<Timer*> snapshot = timers();
  int fired = 0;
  for (Timer* t : snapshot) {
    if (std::find(timers().begin(), timers().end(), t) == timers().end()) continue;
    if (!t->running_) continue;
    // The unwanted ticks served by now are let go, each at the time it was served.
    const double unwanted = std::min(t->firstWanted() - 1, t->servedBy(now));
    if (unwanted > 0) {
      t->served_ = t->servedAt(unwanted);
      t->due_ += unwanted * t->period_;
    }
    if (t->servedAt(1) > now) continue;
    t->served_ = now;
    t->due_ += t->period_;
    ++fired;
    if (t->run) t->run();
  }
  return fired;
}

double Timer::nextDue() {
  double next = std::numeric_limits<double>::infinity();
  for (const Timer* t : timers()) {
    if (t->running_) next = std::min(next, t->servedAt(t->firstWanted()));
  }
  return next;
}

}  // namespace platform
