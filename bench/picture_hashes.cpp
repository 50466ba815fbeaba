// Prints a hash of every picture of seeded runs of the whole toy, to check that a change to the
// drawing keeps the pictures bit for bit the same: run it before and after, and compare.
//
//   picture_hashes [--steps N] [--seed S] [--ticks] [--monitor WxH] [--shape_threads=N]
//                  [--shape_work=N] [SCENE...]
//
// --shape_threads and --shape_work ask for the threads that blend shapes and for a thread more
// for every N pixels of work (--shape_work=1: the shapes of every picture wait and are blended
// in bands, however little there is), so that the pictures can be compared across them too.
//
// Each scene is the real start-up (headless, a 1920x1080 monitor unless --monitor, so a 384x216
// screen) from the library's start state, with a seeded generator (seed 4242 unless --seed). Its
// words are typed as a player types them: each key down and up on the stage, then Enter, all
// between two ticks, so that the game's own input line takes the word in the next step, whatever
// step that is. The scene's words are typed one before each of its first ticks, then N more ticks
// follow (default 60). Step by step, a tick is one rendered step; with --ticks the frame loop
// runs instead, on a fake clock that moves on by seeded gaps of 20 to 230 ms, so that most ticks
// run catch-up steps before the one shown and a word is often taken in a catch-up step (a tick
// after a word runs one step at least, so that no two words run into one line). The hash of the
// backbuffer's pixels after each tick is printed as "SCENE TICK HASH". Without a scene every one
// below is run; each starts afresh, so its lines are the same alone or among the others.
//
// The scene "typed" is a seeded stream of words from the toy's word list, one typed every 1 to
// 40 ticks, over 3000 ticks (N ignored); "typedwide" is the same stream on a 3440x1440 monitor (a
// 516x216 screen, where a turned picture leaves corners to the mirror effects), whatever --monitor
// says. In "bleedcatchup" and "ghostcatchup" (on 3440x1440 too) every word is taken in a
// catch-up step with --ticks, for what a catch-up step leaves to later pictures.
//
// To compare two builds, build this same file in both (copy it into the other tree where it
// differs: older versions gave the words another way), run both with the same arguments, and
// diff; do it step by step and with --ticks (under a minute each):
//
//   build/bench/picture_hashes --ticks > after.txt
//   ../other/build/bench/picture_hashes --ticks > before.txt
//   diff before.txt after.txt     # no lines: the same pictures; else the ticks that differ

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "platform/Trace.h"
#include "platform/raster/BandPool.h"
#include "tests/support/Headless.h"
#include "tests/support/LibraryState.h"

namespace {

std::vector<std::string> repeated(std::vector<std::string> first, const std::string& word,
                                  int times) {
  for (int i = 0; i < times; ++i) first.push_back(word);
  return first;
}

struct Scene {
  std::vector<std::string> words = {};  // typed one before each of the first ticks
  bool stream = false;                  // a seeded stream of words instead
  // With --ticks, each tick after a word runs two steps at least, so that the word is taken in
  // a catch-up step.
  bool catchup = false;
  double monitorWidth = 0;  // the monitor, or 0: the one --monitor gives
  double monitorHeight = 0;
};

const std::map<std::string, Scene>& scenes() {
  static const std::map<std::string, Scene> s = {
      {"stuff", {.words = repeated({"stuff"}, "many", 20)}},
      {"fillstuff", {.words = repeated({"fill", "stuff"}, "many", 20)}},
      {"fillstuff4", {.words = repeated({"fill", "stuff"}, "many", 4)}},
      {"fillcircle", {.words = repeated({"fill", "circle"}, "many", 20)}},
      {"mixed",
       {.words = {"box", "triangle", "line", "stripe", "hexagon", "circle", "many", "many",
                  "move"}}},
      {"effects",
       {.words = {"pattern", "sky", "noise", "scan", "stuff", "many", "many", "triangle", "many",
                  "scream", "spooky", "mirror", "disco", "spin", "bleed"}}},
      {"reflect", {.words = {"fill", "stuff", "many", "many", "reflect", "mirror", "spin"}}},
      {"bleed", {.words = {"fill", "stuff", "many", "many", "bleed", "move"}}},
      // Every word taken in a catch-up step: bleed turned on and off over moving shapes; the ghost
      // copy turned on and off before the picture is turned and shown through the mirror effects
      // on a wide screen, where the turned picture leaves corners of "buffer" to the last grab.
      {"bleedcatchup",
       {.words = {"fill", "circle", "box", "triangle", "hexagon", "many", "move", "bleed", "bleed",
                  "bleed", "bleed", "bleed"},
        .catchup = true}},
      {"ghostcatchup",
       {.words = {"fill", "stuff", "many", "move", "spooky", "spooky", "slant", "mirror"},
        .catchup = true,
        .monitorWidth = 3440,
        .monitorHeight = 1440}},
      {"typed", {.stream = true}},
      {"typedwide", {.stream = true, .monitorWidth = 3440, .monitorHeight = 1440}},
  };
  return s;
}

// FNV-1a over the picture's pixels.
uint64_t pictureHash() {
  const platform::BitmapData& b = *lanthorn::Gfx::backbuffer;
  uint64_t h = 0xcbf29ce484222325ull;
  const uint32_t* p = b.pixels();
  const size_t n = size_t(b.width()) * size_t(b.height());
  for (size_t i = 0; i < n; ++i) {
    h = (h ^ p[i]) * 0x100000001b3ull;
  }
  return h;
}

// The word's keys, each down and up, and Enter, on the stage as the event loop dispatches them.
void typeword(testsupport::Headless& app, const std::string& word) {
  for (char c : word) {
    app.keyDown(std::toupper(static_cast<unsigned char>(c)), c);
    app.keyUp(std::toupper(static_cast<unsigned char>(c)));
  }
  app.keyDown(13, 13);
  app.keyUp(13);
}

// The threads that blend shapes, as asked.
struct ShapeThreads {
  int threads = 0;
  int64_t workPerThread = 0;
};

void runscene(const std::string& name, const Scene& scene, testsupport::HeadlessOptions options,
              int steps, int seed, bool ticks, const ShapeThreads& shapeThreads) {
  testsupport::resetLibrary();
  platform::setShapeThreads(shapeThreads.threads);
  platform::setShapeWorkPerThread(shapeThreads.workPerThread);
  Game::playsound = [](const std::string&) {};
  Game::exitprocess = [](int) {};
  platform::setTraceSink([](const std::string&) {});
  if (scene.monitorWidth > 0) {
    options.monitorWidth = scene.monitorWidth;
    options.monitorHeight = scene.monitorHeight;
  }
  testsupport::Headless app(options);
  lanthorn::Random::setseed(seed);
  std::mt19937 rng{unsigned(seed)};
  const std::vector<std::string> words = lanthorn::Scene::scenelist.at(0).as<Main>()->game.wordlist;
  const int n = scene.stream ? 3000 : int(scene.words.size()) + steps;
  // A tick after a word is long enough to run one step at least (two for `catchup`), so that
  // the word is taken in it.
  const double wordtick = std::ceil(app.root()._rate * (scene.catchup ? 2 : 1));
  int next = 5;
  for (int tick = 1; tick <= n; ++tick) {
    bool typed = false;
    if (!scene.stream && size_t(tick) <= scene.words.size()) {
      typeword(app, scene.words[size_t(tick) - 1]);
      typed = true;
    } else if (scene.stream && tick == next) {
      const std::string& w = words[rng() % words.size()];
      // The words that end the program or open a page are left out.
      if (w != "exit" && w != "quit" && w != "logout" && w != "exhibitionmode") {
        typeword(app, w);
        typed = true;
      }
      next = tick + 1 + int(rng() % 40);
    }
    if (ticks) {
      const double gap = 20 + double(rng() % 211);
      app.advance(typed ? std::max(gap, wordtick) : gap);
    } else {
      lanthorn::Gfx::skiprender = false;
      app.root().doupdate();
    }
    std::printf("%s %d %016llx\n", name.c_str(), tick,
                static_cast<unsigned long long>(pictureHash()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int steps = 60;
  int seed = 4242;
  bool ticks = false;
  testsupport::HeadlessOptions options;
  ShapeThreads shapeThreads;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      steps = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::atoi(argv[++i]);
    } else if (a == "--ticks") {
      ticks = true;
    } else if (a == "--monitor" && i + 1 < argc &&
               std::sscanf(argv[i + 1], "%lfx%lf", &options.monitorWidth, &options.monitorHeight) ==
                   2) {
      ++i;
    } else if (a.rfind("--shape_threads=", 0) == 0) {
      shapeThreads.threads = std::stoi(a.substr(16));
    } else if (a.rfind("--shape_work=", 0) == 0) {
      shapeThreads.workPerThread = std::stoll(a.substr(13));
    } else if (scenes().count(a)) {
      chosen.push_back(a);
    } else {
      std::fprintf(stderr,
                   "usage: picture_hashes [--steps N] [--seed S] [--ticks] [--monitor WxH] "
                   "[--shape_threads=N] [--shape_work=N] [SCENE...]\n");
      return 2;
    }
  }
  if (chosen.empty()) {
    for (const auto& [name, scene] : scenes()) chosen.push_back(name);
  }
  for (const std::string& name : chosen) {
    runscene(name, scenes().at(name), options, steps, seed, ticks, shapeThreads);
  }
  testsupport::resetLibrary();
  return 0;
}
