// The cost of one rendered step of the whole toy: the library's step (keys, the cleared picture,
// the scene with the game's motion, drawing, composite and overlays, then the input line and the
// debug log), headless at 384x216 with the build's assets and a seeded generator, under six
// loads. At the end each load's CPU time per step is printed as a share of the 33.3 ms budget
// of one step, with the ratio of load (a) to a plain copy of the screen.
//
//   (a) 200 mixed shapes with every effect on, a gradient, a pattern, noise and scan lines
//   (b) 1000 filled shapes growing
//   (c) 5000 outlined shapes
//   (d) 110 particles burning out inside a list of 3000 objects
//   (e) the idle picture: no objects, the input line
//   (f) "stuff" and 20 "many": 1005 shapes of every size bouncing (circles, hexagons, boxes and
//       stripes), outlined and filled

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "platform/Shape.h"
#include "platform/Trace.h"
#include "platform/raster/BandPool.h"
#include "tests/support/Headless.h"

namespace {

constexpr int kSeed = 4242;
constexpr double kBudgetMs = 1000.0 / 30;

// The toy, started once for every benchmark: the real start-up on a 1920x1080 monitor (so a
// 384x216 logical screen), without sound effects and without the process exit.
struct Toy {
  Toy() {
    Game::playsound = [](const std::string&) {};
    Game::exitprocess = [](int) {};
    platform::setTraceSink([](const std::string&) {});
    app = std::make_unique<testsupport::Headless>();
    scene = lanthorn::Scene::scenelist.at(0).as<Main>();
    fresh = std::make_unique<Game>(scene->game);
  }

  // The game as start-up made it, no objects, the same seed; then the words, as typed.
  Game& prepare(const std::vector<std::string>& words) {
    // A new shape to draw with, so with no spans kept from earlier draws: the benchmark library
    // runs each load several times over, and every run draws the same steps again, which would
    // find the spans of moving shapes kept from the run before. A running toy never draws a
    // moving shape twice in the same place.
    lanthorn::Gfx::tempshape = std::make_shared<platform::Shape>();
    scene->game = *fresh;
    Game::objects = std::vector<Thing>{};
    lanthorn::Music::play("nothing");
    lanthorn::Random::setseed(kSeed);
    for (const std::string& w : words) scene->game.process(w);
    return scene->game;
  }

  // The word repeated until the list holds n objects.
  Game& fillto(size_t n, const std::vector<std::string>& cycle) {
    for (size_t i = 0; Game::objects.size() < n; ++i) {
      scene->game.process(cycle[i % cycle.size()]);
    }
    while (Game::objects.size() > n) Game::objects.pop_back();
    return scene->game;
  }

  // One step as the frame loop runs the last step of a tick: rendered.
  void step() {
    lanthorn::Gfx::skiprender = false;
    app->root().doupdate();
  }

  std::unique_ptr<testsupport::Headless> app;
  Main* scene = nullptr;
  std::unique_ptr<Game> fresh;
};

Toy& toy() {
  static Toy* t = new Toy();  // kept to the end of the process, as the toy's own state is
  return *t;
}

const std::vector<std::string> kMixed = {"circle", "box", "triangle", "hexagon", "line", "stripe"};
// A new gradient or pattern replaces the other, so the gradient is the sky's, typed last.
const std::vector<std::string> kBackgrounds = {"pattern", "sky", "noise", "scan"};
const std::vector<std::string> kEveryEffect = {"scream", "spooky", "mirror", "reflect",
                                               "disco",  "spin",   "bleed"};

// The CPU time of the whole process so far, every thread's (the band threads' too), in ms.
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The CPU time of all threads a step ("all_ms"), beside the drawing thread's that the library
// reports: what the band threads cost on top.
void countAllThreads(benchmark::State& state, double allMs) {
  state.counters["all_ms"] = benchmark::Counter(allMs, benchmark::Counter::kAvgIterations);
}

void run(benchmark::State& state) {
  Toy& t = toy();
  for (int i = 0; i < 30; ++i) t.step();  // a second of warming up
  const double cpu0 = processCpuMs();
  for (auto _ : state) t.step();
  countAllThreads(state, processCpuMs() - cpu0);
  state.counters["objects"] = double(Game::objects.size());
}

void BM_StepA_EveryEffect(benchmark::State& state) {
  Toy& t = toy();
  t.prepare(kBackgrounds);
  t.fillto(204, kMixed);
  for (const std::string& w : kEveryEffect) t.scene->game.process(w);
  run(state);
}
BENCHMARK(BM_StepA_EveryEffect)->Unit(benchmark::kMillisecond);

// Load (a) in parts: its shapes alone, its backgrounds alone and its effects over an empty list.
void BM_StepA_PartShapes(benchmark::State& state) {
  Toy& t = toy();
  t.prepare({});
  t.fillto(204, kMixed);
  run(state);
}
BENCHMARK(BM_StepA_PartShapes)->Unit(benchmark::kMillisecond);
void BM_StepA_PartBackgrounds(benchmark::State& state) {
  Toy& t = toy();
  t.prepare(kBackgrounds);
  run(state);
}
BENCHMARK(BM_StepA_PartBackgrounds)->Unit(benchmark::kMillisecond);
void BM_StepA_PartEffects(benchmark::State& state) {
  Toy& t = toy();
  t.prepare({});
  for (const std::string& w : kEveryEffect) t.scene->game.process(w);
  run(state);
}
BENCHMARK(BM_StepA_PartEffects)->Unit(benchmark::kMillisecond);

void BM_StepB_FilledGrowing(benchmark::State& state) {
  Toy& t = toy();
  t.prepare({"fill"});
  t.fillto(1000, {"circle", "box", "triangle", "hexagon"});
  t.scene->game.process("grow");
  run(state);
}
BENCHMARK(BM_StepB_FilledGrowing)->Unit(benchmark::kMillisecond);

void BM_StepC_Outlined(benchmark::State& state) {
  Toy& t = toy();
  t.prepare({});
  t.fillto(5000, {"circle", "box", "triangle", "hexagon"});
  run(state);
}
BENCHMARK(BM_StepC_Outlined)->Unit(benchmark::kMillisecond);

// 110 particles spread through 3000 objects, each in its last step: every step measured removes
// all of them from the list. The list is put back, untimed, before each step.
void BM_StepD_ParticlesBurnOut(benchmark::State& state) {
  Toy& t = toy();
  t.prepare({});
  for (int k = 0; k < 11; ++k) {
    t.fillto(Game::objects.size() + 263, {"circle", "box", "triangle", "hexagon"});
    t.scene->game.process("fire");
  }
  t.fillto(3000, {"circle", "box"});
  int particles = 0;
  for (Thing& thing : Game::objects) {
    if (thing.type == "particle") {
      thing.radius = 1;
      ++particles;
    }
  }
  const std::vector<Thing> full = Game::objects;
  const Game game = t.scene->game;
  int round = 0;
  auto restore = [&] {
    Game::objects = full;
    t.scene->game = game;
    // Each step's picture a little apart from the last, as a running toy's is: every object that
    // moves a fraction of a pixel further on (by steps of the golden ratio, within 0.8 px, which
    // never come back to the same place), so no step draws a moving object where an earlier one
    // drew it; objects that stand still stay where they are.
    const double shift = 0.8 * std::fmod(0.6180339887498949 * ++round, 1.0);
    for (Thing& thing : Game::objects) {
      if (thing.vx != 0 || thing.vy != 0 || thing.vx2 != 0 || thing.vy2 != 0 || thing.vx3 != 0 ||
          thing.vy3 != 0 || thing.rotation != 0 || thing.action != "none") {
        thing.x += shift;
        thing.y += shift;
      }
    }
  };
  // A few steps of warming up, as the other loads have: the picture has stood a while.
  for (int i = 0; i < 5; ++i) {
    restore();
    t.step();
  }
  double allMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restore();
    state.ResumeTiming();
    const double cpu0 = processCpuMs();
    t.step();
    allMs += processCpuMs() - cpu0;
  }
  countAllThreads(state, allMs);
  state.counters["objects"] = double(full.size());
  state.counters["particles"] = particles;
  int still = 0;
  for (const Thing& thing : full) still += thing.action == "none" && thing.rotation == 0;
  state.counters["still"] = still;
}
BENCHMARK(BM_StepD_ParticlesBurnOut)->Unit(benchmark::kMillisecond);

// What a child makes by typing "stuff" and then "many" again and again: 1005 shapes that move
// every step, of every size up to larger than the screen, circles, hexagons, boxes and stripes.
std::vector<std::string> stuffMany(bool filled) {
  std::vector<std::string> words;
  if (filled) words.push_back("fill");
  words.push_back("stuff");
  for (int i = 0; i < 20; ++i) words.push_back("many");
  return words;
}

void BM_StepF_StuffOutlined(benchmark::State& state) {
  toy().prepare(stuffMany(false));
  run(state);
}
BENCHMARK(BM_StepF_StuffOutlined)->Unit(benchmark::kMillisecond);

void BM_StepF_StuffFilled(benchmark::State& state) {
  toy().prepare(stuffMany(true));
  run(state);
}
BENCHMARK(BM_StepF_StuffFilled)->Unit(benchmark::kMillisecond);

void BM_StepE_Idle(benchmark::State& state) {
  toy().prepare({});
  run(state);
}
BENCHMARK(BM_StepE_Idle)->Unit(benchmark::kMillisecond);

// The yardstick: one plain copy of a whole 384x216 picture onto the screen.
void BM_PlainScreenCopy(benchmark::State& state) {
  toy();
  platform::BitmapData source(lanthorn::Gfx::screenwidth, lanthorn::Gfx::screenheight, false,
                              0xFF336699);
  // Every pixel copied every time, as a picture drawn all over would be.
  source.setTracking(false);
  platform::BitmapData& screen = *lanthorn::Gfx::backbuffer;
  for (auto _ : state) {
    screen.copyPixels(source, source.rect(), {0, 0});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainScreenCopy)->Unit(benchmark::kMillisecond);

// The console report, then the summary against the budget.
class BudgetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double unit = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      msPerStep[run.benchmark_name()] = run.GetAdjustedCPUTime() * unit;
      wallPerStep[run.benchmark_name()] = run.GetAdjustedRealTime() * unit;
    }
  }

  void summary() const {
    std::printf(
        "\nOne rendered step, CPU time of the drawing thread (wall time where marked), share of "
        "the %.1f ms budget:\n",
        kBudgetMs);
    const struct {
      const char* name;
      const char* label;
      double target;  // share of the budget; 0: none
      bool wall;      // the wall time (the band threads' share counted), not the CPU time
    } loads[] = {
        {"BM_StepA_EveryEffect", "(a) 200 shapes, every effect", 0.10, false},
        {"BM_StepA_PartShapes", "    of which its shapes alone", 0, false},
        {"BM_StepA_PartBackgrounds", "    its backgrounds alone", 0, false},
        {"BM_StepA_PartEffects", "    its effects, nothing drawn", 0, false},
        {"BM_StepB_FilledGrowing", "(b) 1000 filled shapes, grow", 0, false},
        {"BM_StepC_Outlined", "(c) 5000 outlined shapes", 0, false},
        {"BM_StepD_ParticlesBurnOut", "(d) 110 particles dying in 3000", 0, false},
        {"BM_StepE_Idle", "(e) idle: input line only", 0.01, false},
        {"BM_StepF_StuffOutlined", "(f) stuff, many x20: 1005 outlined", 0, false},
        {"BM_StepF_StuffOutlined", "    the same, wall time", 1, true},
        {"BM_StepF_StuffFilled", "    the same filled", 0, false},
        {"BM_StepF_StuffFilled", "    the same filled, wall time", 1, true},
    };
    for (const auto& load : loads) {
      const auto& times = load.wall ? wallPerStep : msPerStep;
      const auto it = times.find(load.name);
      if (it == times.end()) continue;
      const double share = it->second / kBudgetMs;
      std::printf("  %-34s %8.3f ms  %6.2f%%", load.label, it->second, share * 100);
      if (load.target > 0) {
        std::printf("  (target < %g%%: %s)", load.target * 100,
                    share < load.target ? "met" : "MISSED");
      }
      std::printf("\n");
    }
    const auto a = msPerStep.find("BM_StepA_EveryEffect");
    const auto copy = msPerStep.find("BM_PlainScreenCopy");
    if (a != msPerStep.end() && copy != msPerStep.end() && copy->second > 0) {
      std::printf("  load (a) / a plain copy of the screen (%.4f ms): %.0f\n", copy->second,
                  a->second / copy->second);
    }
  }

 private:
  std::map<std::string, double> msPerStep, wallPerStep;
};

}  // namespace

int main(int argc, char** argv) {
  // --shape_threads=N: the threads that draw large shapes (default: the cores, at most 8).
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--shape_threads=", 0) == 0) {
      platform::setShapeThreads(std::stoi(arg.substr(16)));
      for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
      --argc;
      --i;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BudgetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.summary();
  benchmark::Shutdown();
  return 0;
}
