// A long unattended run of the whole toy, faster than real time: the real start-up (headless, a
// 1920x1080 monitor, so a 384x216 screen) and then one rendered step after another, with a
// seeded stream of typed entries between them: words from the toy's own word list and random
// junk, typed key by key through the stage's keyboard events and handed over with Enter, with
// pauses now and then long enough for the idle decay to thin the picture out.
//
//   soak [--steps N] [--seed S] [--no-memory-check]      (default 500000 steps, seed 1)
//
// It fails (status 1) when a step raises an error, when no step ends for 60 s (a hang), or when
// the resident memory at the end is 5% or more above what it was after the first 10% of the
// steps (unless --no-memory-check: under AddressSanitizer freed memory is held back on purpose).
// The quit words and Escape do not end the process here: the soak counts them.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "platform/Trace.h"
#include "tests/support/Headless.h"

namespace {

// Resident memory of this process in KiB.
long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Options {
  long steps = 500000;
  unsigned seed = 1;
  bool memoryCheck = true;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--steps" && i + 1 < argc) {
      o.steps = std::atol(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      o.seed = unsigned(std::atol(argv[++i]));
    } else if (a == "--no-memory-check") {
      o.memoryCheck = false;
    } else {
      std::fprintf(stderr, "usage: soak [--steps N] [--seed S] [--no-memory-check]\n");
      std::exit(2);
    }
  }
  if (o.steps < 10) o.steps = 10;
  return o;
}

// The key code a typed character comes with (letters and digits: their capital's code).
int keycodeof(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
  return 186;  // a punctuation key
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::setTraceSink([](const std::string&) {});

  long quits = 0;
  Game::exitprocess = [&quits](int) { ++quits; };
  Game::playsound = [](const std::string&) {};

  // A step that does not end within a minute is a hang.
  std::atomic<long> done{0};
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    long last = -1;
    auto since = std::chrono::steady_clock::now();
    while (!finished) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const long now = done;
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
        std::fprintf(stderr, "FAIL: no step ended for 60 s after step %ld (a hang)\n", now);
        std::_Exit(1);
      }
    }
  });

  int status = 0;
  try {
    testsupport::Headless app;
    Main* scene = lanthorn::Scene::scenelist.at(0).as<Main>();
    Game& game = scene->game;
    lanthorn::Random::setseed(int(options.seed % 233280));
    std::mt19937 rng(options.seed);
    const std::vector<std::string> words = game.wordlist;
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto between = [&](long lo, long hi) {
      return std::uniform_int_distribution<long>(lo, hi)(rng);
    };

    auto press = [&](int keyCode, int charCode = 0) {
      app.keyDown(keyCode, charCode);
      app.keyUp(keyCode);
    };
    auto junk = [&]() {
      std::string s;
      const long n = between(1, 30);
      for (long i = 0; i < n; ++i) s += char(between(32, 126));
      return s;
    };

    const long tenth = options.steps / 10;
    long rss10 = 0, rssPeak = 0, entries = 0, junks = 0, decays = 0, maxObjects = 0;
    // The entry being typed, one key every one to four steps, then Enter.
    std::string entry;
    size_t typedSoFar = 0;
    long nextKey = between(30, 90);
    bool enterDown = false;
    const auto start = std::chrono::steady_clock::now();

    for (long step = 1; step <= options.steps; ++step) {
      if (step == nextKey) {
        if (entry.empty()) {
          const bool isjunk = chance(0.2);
          entry = isjunk ? junk() : words[size_t(between(0, long(words.size()) - 1))];
          if (chance(0.1)) entry += "\b";  // a slip, put right with Backspace
          typedSoFar = 0;
          junks += isjunk ? 1 : 0;
        }
        if (typedSoFar < entry.size()) {
          const char c = entry[typedSoFar++];
          if (c == '\b') {
            press(keycodeof('x'), 'x');
            press(8);  // Backspace
          } else {
            press(keycodeof(c), static_cast<unsigned char>(c));
          }
          if (chance(0.02)) press(37);  // now and then an arrow key, which types nothing
          nextKey = step + between(1, 4);
        } else {
          app.keyDown(13, 13);
          enterDown = true;
          ++entries;
          entry.clear();
          // Mostly short pauses; now and then one long enough for the idle decay.
          nextKey = step + (chance(0.02) ? between(7300, 9000) : between(3, 90));
        }
      }

      const int before = game.decaystate;
      lanthorn::Gfx::skiprender = false;
      app.root().doupdate();
      if (enterDown) {
        app.keyUp(13);
        enterDown = false;
      }
      if (before == 0 && game.decaystate == 1) ++decays;
      maxObjects = std::max(maxObjects, long(Game::objects.size()));
      done = step;

      if (step == tenth) rss10 = residentKiB();
      if (step % tenth == 0) {
        std::printf("soak: step %ld: %ld KiB resident, %ld KiB in use, %zu objects\n", step,
                    residentKiB(), long(mallinfo2().uordblks / 1024), Game::objects.size());
        std::fflush(stdout);
      }
      if (step > tenth && step % 1000 == 0) rssPeak = std::max(rssPeak, residentKiB());
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rssEnd = residentKiB();
    rssPeak = std::max(rssPeak, rssEnd);
    const double growth = rss10 > 0 ? 100.0 * double(rssEnd - rss10) / double(rss10) : 0;
    const double peakGrowth = rss10 > 0 ? 100.0 * double(rssPeak - rss10) / double(rss10) : 0;
    std::printf(
        "soak: %ld steps (%.1f hours of play) in %.1f s, %.0f steps/s\n"
        "soak: %ld entries (%ld junk), %ld idle decays, %ld quit words, at most %ld objects\n"
        "soak: resident memory after 10%%: %ld KiB, at the end: %ld KiB (%+.2f%%), "
        "peak after 10%%: %ld KiB (%+.2f%%)\n",
        options.steps, double(options.steps) / 30 / 3600, seconds, double(options.steps) / seconds,
        entries, junks, decays, quits, maxObjects, rss10, rssEnd, growth, rssPeak, peakGrowth);
    if (options.memoryCheck && growth >= 5) {
      std::printf("FAIL: the resident memory grew by %.2f%% after the first 10%% of the run\n",
                  growth);
      status = 1;
    } else {
      std::printf("soak passed\n");
    }
  } catch (const std::exception& e) {
    std::printf("FAIL: after step %ld: %s\n", long(done), e.what());
    status = 1;
  }
  finished = true;
  watchdog.join();
  return status;
}
