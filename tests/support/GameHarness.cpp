#include "tests/support/GameHarness.h"

#include "lanthorn/Gfx.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "tests/support/ImageScreen.h"

// The game reads these sizes when it is built, so SetUp must call this before make_unique<Game>.
void GameHarness::setscreen(int width, int height) {
  testsupport::resetImageScreen(width, height);
  lanthorn::Gfx::swidth = width;
  lanthorn::Gfx::sheight = height;
}

void GameHarness::SetUp() {
  beeps.clear();
  exits.clear();
  setscreen(384, 216);
  lanthorn::Music::init();
  // Game::objects is static and shared, so it is emptied before the new game can add to it.
  Game::objects = std::vector<Thing>{};
  Game::playsound = [this](const std::string& name) { beeps.push_back(name); };
  Game::exitprocess = [this](int status) { exits.push_back(status); };
  game = std::make_unique<Game>();
  // Seeding after construction gives the test's own actions the same random sequence on every run.
  lanthorn::Random::setseed(kSeed);
}

void GameHarness::TearDown() {
  // The game is destroyed before the shared object list is emptied.
  game.reset();
  Game::objects = std::vector<Thing>{};
  Game::playsound = Game::defaultplaysound;
  Game::exitprocess = Game::defaultexit;
}

void GameHarness::type(const std::vector<std::string>& words) {
  for (const std::string& word : words) game->process(word);
}

int GameHarness::count(const std::string& kind) {
  int n = 0;
  for (const Thing& thing : Game::objects) n += thing.type == kind ? 1 : 0;
  return n;
}
