// The word interpreter fed arbitrary bytes: every line of an input is one entry handed to
// Game::process as typed; a rendered step of the whole toy (the library's step with the game's
// motion, drawing, composite and overlays) follows every fourth entry and the last one (steps
// cost far more than entries; the soak runs the long stretches of steps). The toy runs headless at
// 384x216 on the build's own assets; the quit words' process exit and the beeps are replaced by
// stand-ins. Each input starts from the game as it was made, with the same seed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "platform/Trace.h"
#include "tests/support/Headless.h"

namespace {

testsupport::Headless* app = nullptr;
Main* scene = nullptr;
std::unique_ptr<Game> fresh;  // the game as the scene made it

constexpr size_t kMaxEntries = 64;
constexpr size_t kEntriesPerStep = 4;

void step() {
  lanthorn::Gfx::skiprender = false;
  app->root().doupdate();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::setTraceSink([](const std::string&) {});
  Game::exitprocess = [](int) {};
  Game::playsound = [](const std::string&) {};
  // Lives for the whole run: start-up is far dearer than one input.
  app = new testsupport::Headless(testsupport::HeadlessOptions{1920, 1080});
  scene = lanthorn::Scene::scenelist.at(0).as<Main>();
  fresh = std::make_unique<Game>(scene->game);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scene->game = *fresh;
  Game::objects = std::vector<Thing>{};
  lanthorn::Music::play("nothing");
  lanthorn::Random::setseed(4242);
  lanthorn::Input::keybuffer.clear();
  lanthorn::Input::enteredlines.clear();
  lanthorn::Text::inputtext.clear();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (size_t n = 0; n < kMaxEntries && start <= bytes.size(); ++n) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    scene->game.process(bytes.substr(start, end - start));
    if (n % kEntriesPerStep == kEntriesPerStep - 1) step();
    start = end + 1;
  }
  step();
  return 0;
}
