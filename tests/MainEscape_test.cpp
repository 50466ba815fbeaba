// Escape through the real start-up and frame loop: blocked in exhibition mode, otherwise the end
// of the process with status 0.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Scene.h"
#include "platform/Lib.h"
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

// A repeat word typed after "exhibitionmode" runs it again, nested, and leaves the mode on:
// Escape still does nothing until the word itself is typed again.
TEST_F(MainEscape, RepeatWordsKeepExhibitionMode) {
  testsupport::Headless app;
  Main* main = lanthorn::Scene::scenelist.at(0).as<Main>();
  main->game.process("exhibitionmode");
  app.advance(40);
  for (const std::string word : {"again", "yes", "many", "more"}) {
    SCOPED_TRACE(word);
    main->game.process(word);
    escape(app);
    EXPECT_TRUE(exits.empty());
  }
  main->game.process("exhibitionmode");
  escape(app);
  EXPECT_EQ(exits, std::vector<int>{0});
}

// The window manager's close (Alt+F4, the window menu, another program's request) is refused
// in exhibition mode and ends the loop otherwise; the application's Main makes that so.
TEST_F(MainEscape, ExhibitionModeRefusesTheWindowManagersClose) {
  testsupport::Headless app;
  Main* main = lanthorn::Scene::scenelist.at(0).as<Main>();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  main->game.process("exhibitionmode");
  testsupport::Headless::pushSdl(close);
  app.advance(40);
  EXPECT_TRUE(platform::Lib::running());
  EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::FULL_SCREEN_INTERACTIVE);
  main->game.process("exhibitionmode");
  testsupport::Headless::pushSdl(close);
  EXPECT_FALSE(platform::Lib::poll());
  EXPECT_TRUE(exits.empty());
}

// Past the marks where a 32-bit millisecond count stops (24.8 days) or wraps (49.7 days), a
// typed word still takes effect and Escape still ends the process.
TEST_F(MainEscape, TypingAndEscapeWorkAfterWeeksOfUptime) {
  for (const double mark : {2147483648.0, 4294967296.0}) {
    SCOPED_TRACE(mark);
    exits.clear();
    testsupport::Headless app({1920, 1080, nullptr, mark - 100});
    Main* main = lanthorn::Scene::scenelist.at(0).as<Main>();
    app.runFor(200);
    for (const char c : std::string("circle")) {
      app.keyDown(c - 'a' + 65, c);
      app.advance(40);
      app.keyUp(c - 'a' + 65);
      app.advance(40);
    }
    app.keyDown(13, 13);
    app.advance(40);
    app.keyUp(13);
    app.advance(40);
    EXPECT_EQ(main->game.score, 1);
    EXPECT_FALSE(Game::objects.empty());
    escape(app);
    EXPECT_EQ(exits, std::vector<int>{0});
  }
}

}  // namespace
