#include "platform/raster/BandPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Trace.h"

namespace platform {

namespace raster {

namespace {

// The shapes of a picture are blended in horizontal bands on several threads at once, at most
// this many.
constexpr int kMaxThreads = 8;

// The cores this process may run on, at most kMaxThreads.
int defaultThreads() {
  int n = int(std::thread::hardware_concurrency());
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    n = n > 0 ? std::min(n, allowed) : allowed;
  }
  return std::clamp(n, 1, kMaxThreads);
}

// Threads that draw the bands of one job at a time, together with the thread that asks. Each
// worker has its own rasteriser; the job is only read while the bands are drawn. A job comes
// once or twice a picture: between them the workers sleep (so none of them runs while the toy
// idles).
class BandPool {
 public:
  // Starts threads - 1 workers, or as many as the system lets start (a task limit may stop
  // any of them): why the first that did not start failed is kept in startFailure().
  // failingWorker (from 1; 0 for none) is the worker whose start fails as under such a limit.
  BandPool(int threads, int failingWorker) {
    workers_.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i) {
      try {
        if (i == failingWorker) {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                  "a test stopped the thread");
        }
        // A worker that starts after the first job came still joins it.
        workers_.emplace_back([this, seen = generation_.load()] { work(seen); });
      } catch (const std::system_error& e) {
        startFailure_ = e.what();
        break;
      }
    }
  }
  ~BandPool() {
    stop_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  int threads() const { return int(workers_.size()) + 1; }
  // Why a worker did not start, or empty when all did.
  const std::string& startFailure() const { return startFailure_; }

  // Draws bands 0 to bands - 1 of job, on the workers and on this thread (with library), and
  // returns when all are drawn.
  void run(BandFn fn, const void* job, int bands, FT_Library library) {
    fn_ = fn;
    job_ = job;
    bands_ = bands;
    next_.store(0);
    open_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (int i; (i = next_.fetch_add(1)) < bands;) fn(job, library, i, bands);
    // No worker joins from now on; wait for those that did to finish their bands (mostly the
    // last band or two: a short look before sleeping).
    open_.store(false);
    const auto until = std::chrono::steady_clock::now() + kCallerSpin;
    while (active_.load() != 0 && std::chrono::steady_clock::now() < until) pause();
    for (int active; (active = active_.load()) != 0;) active_.wait(active);
  }

 private:
  // How long the thread that asks looks for the workers to finish before it sleeps.
  static constexpr auto kCallerSpin = std::chrono::microseconds(50);

  static void pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
  }

  // seen: the generation the worker was started at.
  void work(uint64_t seen) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;  // the other threads draw its share
    while (!stop_.load()) {
      generation_.wait(seen);
      seen = generation_.load();
      // Join the job only while it is open: its fields stay as they are until every thread
      // that joined has left.
      active_.fetch_add(1);
      if (open_.load() && generation_.load() == seen) {
        const BandFn fn = fn_;
        const void* job = job_;
        const int bands = bands_;
        for (int i; (i = next_.fetch_add(1)) < bands;) fn(job, library, i, bands);
      }
      if (active_.fetch_sub(1) == 1) active_.notify_all();
    }
    FT_Done_FreeType(library);
  }

  std::vector<std::thread> workers_;
  std::string startFailure_;
  // The job: written by run() before it opens the job, read by the workers that joined it.
  BandFn fn_ = nullptr;
  const void* job_ = nullptr;
  int bands_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> generation_{0};  // one more for every job, and to stop
  std::atomic<int> next_{0};             // the next band to draw
  std::atomic<int> active_{0};           // workers in the job
};

// The pool of threads that draw bands, and what tests and measurements ask of it.
struct BandPoolState {
  std::mutex mutex;  // guards the rest
  // The threads asked for by setShapeThreads (0 for the default).
  int requested = 0;
  // The work that pays for a thread more (see setShapeWorkPerThread), 0 for the default.
  int64_t workPerThread = 0;
  // The worker whose start fails (see failShapeThreadStart), 0 for none.
  int failingWorker = 0;
  // The thread count the pool was made for (0: none made yet), and the pool: null for one
  // thread, or when no worker started.
  int poolFor = 0;
  std::unique_ptr<BandPool> pool;
};
BandPoolState& bandPoolState() {
  static BandPoolState state;
  return state;
}

// The pool for the thread count now asked for (null for one thread), started on first use and
// joined at exit. When not every thread starts, the shapes are drawn with those that did, down
// to the calling thread alone, and the trace says so once; no more are tried until another
// count is asked for. Call with the state's mutex held.
BandPool* bandPool(BandPoolState& s) {
  static const int cores = defaultThreads();
  const int threads = s.requested > 0 ? std::min(s.requested, kMaxThreads) : cores;
  if (threads != s.poolFor) {
    s.pool.reset();
    s.poolFor = threads;
    if (threads > 1) s.pool = std::make_unique<BandPool>(threads, s.failingWorker);
    if (s.pool && !s.pool->startFailure().empty()) {
      trace("Shapes are drawn with " + std::to_string(s.pool->threads()) + " of " +
            std::to_string(threads) + " threads: cannot start another (" + s.pool->startFailure() +
            ")");
      if (s.pool->threads() == 1) s.pool.reset();
    }
  }
  return s.pool.get();
}

}  // namespace

bool runBands(BandFn fn, const void* job, int bands, FT_Library library) {
  BandPoolState& state = bandPoolState();
  // Another thread drawing at the same time draws its own alone.
  std::unique_lock lock(state.mutex, std::try_to_lock);
  BandPool* pool = lock ? bandPool(state) : nullptr;
  if (!pool) return false;
  pool->run(fn, job, bands, library);
  return true;
}

int shapeThreads() {
  BandPoolState& state = bandPoolState();
  std::lock_guard lock(state.mutex);
  BandPool* pool = bandPool(state);
  return pool ? pool->threads() : 1;
}

int64_t shapeWorkPerThread() {
  BandPoolState& state = bandPoolState();
  std::lock_guard lock(state.mutex);
  return state.workPerThread;
}

}  // namespace raster
void setShapeThreads(int threads) {
  raster::BandPoolState& s = raster::bandPoolState();
  std::lock_guard lock(s.mutex);
  s.requested = std::max(threads, 0);
}

void setShapeWorkPerThread(int64_t pixels) {
  raster::BandPoolState& s = raster::bandPoolState();
  std::lock_guard lock(s.mutex);
  s.workPerThread = std::max<int64_t>(pixels, 0);
}

void failShapeThreadStart(int worker) {
  raster::BandPoolState& s = raster::bandPoolState();
  std::lock_guard lock(s.mutex);
  s.failingWorker = std::max(worker, 0);
  s.poolFor = 0;  // a new pool for the next shapes drawn
}

}  // namespace platform
