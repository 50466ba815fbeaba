// Escape through the real start-up and frame loop: blocked in exhibition mode, otherwise the end
// of the process with status 0.

#include <gtest/gtest.h>

#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Scene.h"
#include "tests/support/Headless.h"

namespace {

class MainEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::objects = std::vector<Thing>{};
    Game::exitprocess = [this](int status) { exits.push_back(status); };
    Game::playsound = [](const std::string&) {};
  }
  void TearDown() override {
    Game::objects = std::vector<Thing>{};
    Game::exitprocess = Game::defaultexit;
    Game::playsound = Game::defaultplaysound;
  }
  // Escape down for one step, then up.
  static void escape(testsupport::Headless& app) {
    app.keyDown(27, 27);
    app.advance(40);
    app.keyUp(27);
    app.advance(40);
  }
  std::vector<int> exits;
};

TEST_F(MainEscape, ExhibitionModeBlocksEscape) {
  testsupport::Headless app;
  Main* main = lanthorn::Scene::scenelist.at(0).as<Main>();
  main->game.process("exhibitionmode");
  app.advance(40);
  escape(app);
  EXPECT_TRUE(exits.empty());
  main->game.process("exhibitionmode");
  escape(app);
  EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
