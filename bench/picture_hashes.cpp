// Prints a hash of every picture of seeded runs of the whole toy, to check that a change to the
// drawing keeps the pictures bit for bit the same: run it before and after, and compare.
//
//   picture_hashes [--steps N] [--seed S] [--ticks] [--monitor WxH] [--shape_threads=N] [SCENE...]
//
// Each scene is the real start-up (headless, a 1920x1080 monitor unless --monitor, so a 384x216
// screen) with a
// seeded generator (seed 4242 unless --seed), then words typed as the scene names them, then N
// rendered steps (default 60); the hash of the backbuffer's pixels after each step is printed as
// "SCENE STEP HASH". With --ticks the frame loop runs instead, on a fake clock that moves on by
// seeded gaps of 20 to 230 ms, so that most ticks run catch-up steps before the one shown; a hash
// is printed after each tick. Without a scene every one below is run. The scene "typed" is a seeded
// stream of words from the toy's word list, one entered every few steps or ticks, 3000 of
// them (N ignored).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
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

std::vector<std::string> repeated(std::vector<std::string> first, const std::string& word,
                                  int times) {
  for (int i = 0; i < times; ++i) first.push_back(word);
  return first;
}

const std::map<std::string, std::vector<std::string>>& scenes() {
  static const std::map<std::string, std::vector<std::string>> s = {
      {"stuff", repeated({"stuff"}, "many", 20)},
      {"fillstuff", repeated({"fill", "stuff"}, "many", 20)},
      {"fillstuff4", repeated({"fill", "stuff"}, "many", 4)},
      {"fillcircle", repeated({"fill", "circle"}, "many", 20)},
      {"mixed", {"box", "triangle", "line", "stripe", "hexagon", "circle", "many", "many", "move"}},
      {"effects",
       {"pattern", "sky", "noise", "scan", "stuff", "many", "many", "triangle", "many", "scream",
        "spooky", "mirror", "disco", "spin", "bleed"}},
      {"reflect", {"fill", "stuff", "many", "many", "reflect", "mirror", "spin"}},
      {"bleed", {"fill", "stuff", "many", "many", "bleed", "move"}},
      {"typed", {}},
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

}  // namespace

int main(int argc, char** argv) {
  int steps = 60;
  int seed = 4242;
  bool ticks = false;
  testsupport::HeadlessOptions options;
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
      platform::setShapeThreads(std::stoi(a.substr(16)));
    } else if (scenes().count(a)) {
      chosen.push_back(a);
    } else {
      std::fprintf(stderr,
                   "usage: picture_hashes [--steps N] [--seed S] [--ticks] [--monitor WxH] "
                   "[--shape_threads=N] [SCENE...]\n");
      return 2;
    }
  }
  if (chosen.empty()) {
    for (const auto& [name, words] : scenes()) chosen.push_back(name);
  }

  Game::playsound = [](const std::string&) {};
  Game::exitprocess = [](int) {};
  platform::setTraceSink([](const std::string&) {});
  testsupport::Headless app(options);
  Main* scene = lanthorn::Scene::scenelist.at(0).as<Main>();
  const Game fresh = scene->game;

  for (const std::string& name : chosen) {
    lanthorn::Gfx::tempshape = std::make_shared<platform::Shape>();
    scene->game = fresh;
    Game::objects = std::vector<Thing>{};
    lanthorn::Music::play("nothing");
    lanthorn::Random::setseed(seed);
    Game& game = scene->game;
    const bool typed = name == "typed";
    for (const std::string& w : scenes().at(name)) game.process(w);
    std::mt19937 rng{unsigned(seed)};
    const std::vector<std::string> words = game.wordlist;
    const int n = typed ? 3000 : steps;
    int next = 5;
    for (int step = 1; step <= n; ++step) {
      if (typed && step == next) {
        const std::string& w = words[rng() % words.size()];
        // The words that end the program or open a page are left out.
        if (w != "exit" && w != "quit" && w != "logout" && w != "exhibitionmode") {
          game.process(w);
        }
        next = step + 1 + int(rng() % 40);
      }
      if (ticks) {
        app.advance(20 + double(rng() % 211));
      } else {
        lanthorn::Gfx::skiprender = false;
        app.root().doupdate();
      }
      std::printf("%s %d %016llx\n", name.c_str(), step,
                  static_cast<unsigned long long>(pictureHash()));
    }
  }
  return 0;
}
