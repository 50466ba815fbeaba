// From SDL's events to the stage's, through the real loop.
#include "platform/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lanthorn/Input.h"
#include "platform/Events.h"
#include "platform/Lib.h"
#include "tests/support/Headless.h"
#include "tests/support/SdlKeyEvents.h"

namespace {

using testsupport::keyEvent;
using testsupport::textEvent;

// The whole road from SDL's queue through the loop to the library's key states.
TEST(SdlEventsKeyboard, SdlKeysReachTheLibraryThroughTheLoop) {
  testsupport::Headless app;
  auto push = testsupport::Headless::pushSdl;
  push(keyEvent(SDL_KEYDOWN, SDLK_h, SDL_SCANCODE_H));
  push(textEvent("h"));
  push(keyEvent(SDL_KEYUP, SDLK_h, SDL_SCANCODE_H));
  push(keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
  push(textEvent(" "));
  push(keyEvent(SDL_KEYDOWN, SDLK_KP_2, SDL_SCANCODE_KP_2));
  push(textEvent("2"));
  push(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  app.poll();
  // Alt+Enter acts as Enter: it ends the line.
  EXPECT_EQ(lanthorn::Input::enteredlines, std::deque<std::string>{"h 2"});
  EXPECT_EQ(lanthorn::Input::keybuffer, "");
  // Alt+Enter was stopped by the library: the window stays full screen.
  app.poll();
  EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::FULL_SCREEN_INTERACTIVE);
  app.advance(20);
  app.advance(20);  // one step
  EXPECT_TRUE(lanthorn::Input::justpressed(lanthorn::Key::ENTER));
  EXPECT_TRUE(lanthorn::Input::justpressed(lanthorn::Key::SPACE));
  // H was tapped before the step: the step sees it pressed, though it is up.
  EXPECT_TRUE(lanthorn::Input::justpressed(lanthorn::Key::H));
  EXPECT_FALSE(lanthorn::Input::pressed(lanthorn::Key::H));
}

// The pointer moving while an input method hands over its texts after the keys' key-downs:
// the mouse's events do not end the keys' wait for their texts, so the characters come in the
// order of their keys.
TEST(SdlEventsKeyboard, MouseEventsBetweenKeysAndTheirLateTextsReorderNothing) {
  testsupport::Headless app;
  auto push = testsupport::Headless::pushSdl;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 10;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  push(keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X));
  push(keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
  push(motion);
  push(wheel);
  push(textEvent("x"));
  push(textEvent(" "));
  push(keyEvent(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y));
  push(motion);
  push(textEvent("y"));
  app.poll();
  EXPECT_EQ(lanthorn::Input::keybuffer, "x y");
}

// On a Turkish layout the i key types İ with Caps Lock and the key marked I types ı (its SDL
// symbol is the letter itself); they reach the input line as I and i.
TEST(SdlEventsKeyboard, TurkishDottedAndDotlessIReachTheLineAsIAndi) {
  testsupport::Headless app;
  auto push = testsupport::Headless::pushSdl;
  constexpr SDL_Keycode kDotlessIKey = 0x131;
  const auto key = [&push](SDL_Keycode sym, SDL_Scancode scancode, const char* text) {
    push(keyEvent(SDL_KEYDOWN, sym, scancode, KMOD_CAPS));
    push(textEvent(text));
    push(keyEvent(SDL_KEYUP, sym, scancode, KMOD_CAPS));
  };
  key(SDLK_l, SDL_SCANCODE_L, "L");
  key(SDLK_i, SDL_SCANCODE_APOSTROPHE, "\xC4\xB0");  // İ
  key(SDLK_n, SDL_SCANCODE_N, "N");
  key(SDLK_e, SDL_SCANCODE_E, "E");
  push(keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
  push(textEvent(" "));
  push(keyEvent(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C));
  push(textEvent("c"));
  push(keyEvent(SDL_KEYDOWN, kDotlessIKey, SDL_SCANCODE_I));
  push(textEvent("\xC4\xB1"));  // ı
  push(keyEvent(SDL_KEYDOWN, SDLK_r, SDL_SCANCODE_R));
  push(textEvent("r"));
  app.poll();
  EXPECT_EQ(lanthorn::Input::keybuffer, "LINE cir");
}

TEST(SdlEventsKeyboard, AltEnterNobodyStopsSwitchesTheWindowMode) {
  testsupport::Headless app;
  lanthorn::Input::unload(&app.stage());
  testsupport::Headless::pushSdl(
      keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  app.poll();
  EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::NORMAL);
  EXPECT_EQ(app.stage().stageWidth, 768);
  EXPECT_EQ(app.stage().stageHeight, 432);
  testsupport::Headless::pushSdl(
      keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  app.poll();
  EXPECT_EQ(app.stage().displayState, platform::StageDisplayState::FULL_SCREEN_INTERACTIVE);
  EXPECT_EQ(app.stage().stageWidth, 1920);
}

TEST(SdlEventsMouse, SdlMouseBecomesStageEvents) {
  testsupport::Headless app;
  std::vector<std::string> seen;
  std::vector<int> deltas;
  for (const char* type :
       {"mouseDown", "mouseUp", "rightMouseDown", "rightMouseUp", "middleMouseDown",
        "middleMouseUp", "mouseWheel", "mouseMove", "mouseLeave"}) {
    app.stage().addEventListener(type, [&, type](platform::Event& e) {
      auto& m = static_cast<platform::MouseEvent&>(e);
      seen.push_back(std::string(type) + "@" + std::to_string(int(m.stageX)) + "," +
                     std::to_string(int(m.stageY)));
      if (std::string(type) == "mouseWheel") deltas.push_back(m.delta);
    });
  }
  auto push = testsupport::Headless::pushSdl;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 101;
  e.motion.y = 51;
  push(e);
  for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = 101;
    e.button.y = 51;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
  }
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  push(e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  push(e);
  app.poll();
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen[0], "mouseMove@101,51");
  EXPECT_EQ(seen[1], "mouseDown@101,51");
  EXPECT_EQ(seen[2], "mouseUp@101,51");
  EXPECT_EQ(seen[3], "rightMouseDown@101,51");
  EXPECT_EQ(seen[4], "rightMouseUp@101,51");
  EXPECT_EQ(seen[5], "middleMouseDown@101,51");
  EXPECT_EQ(seen[6], "middleMouseUp@101,51");
  EXPECT_EQ(seen[7].substr(0, 11), "mouseWheel@");
  EXPECT_EQ(deltas, std::vector<int>{-2});
  EXPECT_EQ(seen.back(), "mouseLeave@101,51");
  EXPECT_DOUBLE_EQ(platform::Lib::current()->mouseX, 101);
  EXPECT_DOUBLE_EQ(platform::Lib::current()->mouseY, 51);
}

}  // namespace
