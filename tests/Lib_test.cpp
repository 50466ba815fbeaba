#include "platform/Lib.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "lanthorn/Input.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "platform/Capabilities.h"
#include "platform/Error.h"
#include "platform/Keyboard.h"
#include "platform/Timer.h"
#include "tests/support/Headless.h"

namespace {

using platform::KeyboardEvent;
using platform::Lib::setClock;

// ---- The repeating timer -------------------------------------------------------------------

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock([this] { return now; });
  }
  void TearDown() override { setClock(nullptr); }
  double now = 1000;
};

TEST_F(Timers, FirstDueOnePeriodAfterCreationAndEachPollFiresAtMostOnceAMillisecond) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  EXPECT_DOUBLE_EQ(timer.due(), 1020);
  platform::Timer::pollAll(1019);
  EXPECT_TRUE(fired.empty());
  // A stall of 100 ms: one tick a poll, and the late ones a millisecond apart, the due time
  // moving on by exactly one period each.
  for (now = 1100; now < 1107; ++now) {
    platform::Timer::pollAll(now);
    platform::Timer::pollAll(now);
  }
  EXPECT_EQ(fired, (std::vector<double>{1100, 1101, 1102, 1103, 1104}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1120);
  timer.stop();
  platform::Timer::pollAll(5000);
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_EQ(platform::Timer::nextDue(), std::numeric_limits<double>::infinity());
}

TEST_F(Timers, TicksServedBeforeTheSkipTimeDoNotFireWhenEverTheLoopWakes) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  timer.skipUntil(1065);
  // The loop is told to sleep to the first tick at or after 1065: the one due at 1080.
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1080);
  // Woken by an event after the skip time: the ticks due at 1020, 1040 and 1060 came before it
  // and are let go; none fires at the event's time.
  now = 1070;
  platform::Timer::pollAll(now);
  EXPECT_TRUE(fired.empty());
  EXPECT_DOUBLE_EQ(timer.due(), 1080);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1080);
  // Woken late, past two ticks: the first fires now, the second is made up a millisecond later.
  now = 1105;
  platform::Timer::pollAll(now);
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1105}));
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1106);
  now = 1106;
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1105, 1106}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  // A skip time among late ticks: those a millisecond apart before it are let go, and the loop
  // sleeps to the first one at it.
  timer.skipUntil(0);
  now = 1200;
  platform::Timer::pollAll(now);  // 1120 fires
  EXPECT_EQ(fired.size(), 3u);
  timer.skipUntil(1203.5);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1204);
  now = 1202;
  platform::Timer::pollAll(now);  // 1140 and 1160 let go at 1201 and 1202
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_DOUBLE_EQ(timer.due(), 1180);
  now = 1204;
  platform::Timer::pollAll(now);  // 1180 let go at 1203, 1200 fires at 1204
  EXPECT_EQ(fired, (std::vector<double>{1105, 1106, 1200, 1204}));
  EXPECT_DOUBLE_EQ(timer.due(), 1220);
}

// A tick cannot be served while the loop works: the late ones come after it has gone idle.
TEST_F(Timers, LateTicksComeOnceTheLoopIsIdleAgain) {
  platform::Timer timer(20);
  std::vector<double> fired;
  timer.run = [&] { fired.push_back(now); };
  now = 1100;
  platform::Timer::pollAll(now);    // 1020 fires late
  platform::Timer::loopIdle(1130);  // and its work goes on until 1130
  // The late ticks from 1040 on come at 1130, 1131, 1132, 1133 ...; the first wanted is 1100's.
  timer.skipUntil(1132.5);
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1133);
  now = 1133;
  platform::Timer::pollAll(now);
  EXPECT_EQ(fired, (std::vector<double>{1100, 1133}));
  EXPECT_DOUBLE_EQ(timer.due(), 1120);
  platform::Timer::loopIdle(-std::numeric_limits<double>::infinity());
}

TEST_F(Timers, ACallbackMayDestroyAnotherTimer) {
  auto second = std::make_unique<platform::Timer>(10);
  int secondFired = 0;
  second->run = [&] { ++secondFired; };
  platform::Timer first(5);
  first.run = [&] { second.reset(); };
  EXPECT_DOUBLE_EQ(platform::Timer::nextDue(), 1005);
  platform::Timer::pollAll(2000);
  EXPECT_EQ(secondFired, 1);  // it was polled before `first` in this pass
  platform::Timer::pollAll(2000);
  EXPECT_EQ(secondFired, 1);
}

TEST_F(Timers, GetTimerTruncatesTheClock) {
  now = 1234.9;
  EXPECT_EQ(platform::Lib::getTimer(), 1234);
  now = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(platform::Lib::getTimer(), 0);
  setClock(nullptr);
  const int a = platform::Lib::getTimer();
  SDL_Delay(5);
  EXPECT_GE(platform::Lib::getTimer(), a + 4);
}

// ---- The monitor -----------------------------------------------------------------------------

TEST(Capabilities, UsableMonitorSizes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::tuple<double, double, bool>> cases = {
      {1920, 1080, true}, {1080, 1920, true},   {640, 480, true},     {7680, 4320, true},
      {1920, 0, false},   {0, 1080, false},     {-1920, 1080, false}, {nan, 1080, false},
      {1920, inf, false}, {20000, 1080, false}, {5000, 400, false},   {1, 1, true}};
  for (auto [w, h, usable] : cases) {
    EXPECT_EQ(platform::Capabilities::usable(w, h), usable) << w << "x" << h;
  }
  platform::Capabilities::setFallbackSize(768, 432);
  platform::Capabilities::setScreenResolution(1366, 0);
  EXPECT_EQ(platform::Capabilities::screenResolutionX(), 768);
  EXPECT_EQ(platform::Capabilities::screenResolutionY(), 432);
  EXPECT_FALSE(platform::Capabilities::monitorUsable());
  platform::Capabilities::setScreenResolution(1366, 768);
  EXPECT_EQ(platform::Capabilities::screenResolutionX(), 1366);
  platform::Capabilities::clearScreenResolution();
}

// ---- From SDL events to the stage's events ---------------------------------------------------

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0,
                   bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event textEvent(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  return e;
}

struct Seen {
  std::string type;
  int keyCode, charCode;
  bool alt;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* out) {
    *out << s.type << "(" << s.keyCode << ", " << s.charCode << (s.alt ? ", alt" : "") << ")";
  }
};

// Stands in the event lists below for the end of a poll's events, where the loop flushes.
SDL_Event flushHere() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  return e;
}

std::vector<Seen> merge(const std::vector<SDL_Event>& events) {
  std::vector<Seen> seen;
  platform::Keyboard::Merger merger;
  auto emit = [&](KeyboardEvent& e) { seen.push_back({e.type, e.keyCode, e.charCode, e.altKey}); };
  for (const SDL_Event& e : events) {
    if (e.type == SDL_USEREVENT) {
      merger.flush(emit);
    } else {
      merger.feed(e, emit);
    }
  }
  merger.flush(emit);
  return seen;
}

TEST(KeyboardEvents, KeyDownAndTextInputMergeIntoOneEvent) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Seen> expected;
  };
  const std::vector<Case> cases = {
      {"letter",
       {keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), textEvent("a"),
        keyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)},
       {{"keyDown", 65, 'a', false}, {"keyUp", 65, 0, false}}},
      {"shifted letter",
       {keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), textEvent("A")},
       {{"keyDown", 65, 'A', false}}},
      {"space once",
       {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), textEvent(" ")},
       {{"keyDown", 32, 32, false}}},
      {"auto-repeat types again",
       {keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X), textEvent("x"),
        keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, 0, true), textEvent("x")},
       {{"keyDown", 88, 'x', false}, {"keyDown", 88, 'x', false}}},
      {"keys without text",
       {keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
        keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
        keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
        keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT),
        keyEvent(SDL_KEYDOWN, SDLK_F5, SDL_SCANCODE_F5)},
       {{"keyDown", 13, 13, false},
        {"keyDown", 8, 8, false},
        {"keyDown", 27, 27, false},
        {"keyDown", 16, 0, false},
        {"keyDown", 116, 0, false}}},
      {"alt+enter",
       {keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)},
       {{"keyDown", 13, 13, true}}},
      {"keypad digit",
       {keyEvent(SDL_KEYDOWN, SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM), textEvent("1")},
       {{"keyDown", 97, '1', false}}},
      {"keypad digit, Num Lock unknown: the digit comes on its own",
       {keyEvent(SDL_KEYDOWN, SDLK_KP_1, SDL_SCANCODE_KP_1), textEvent("1")},
       {{"keyDown", 97, 0, false}, {"keyDown", 0, '1', false}}},
      {"composed character without a key", {textEvent("\xC3\xA9")}, {{"keyDown", 0, 233, false}}},
      {"space whose text comes after its key-up",
       {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE),
        keyEvent(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE), textEvent(" ")},
       {{"keyDown", 32, 32, false}, {"keyUp", 32, 0, false}}},
      {"space whose text comes only after the poll",
       {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE),
        keyEvent(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE), flushHere(), textEvent(" ")},
       {{"keyDown", 32, 0, false}, {"keyUp", 32, 0, false}}},
      {"other layout: key by its position",
       {keyEvent(SDL_KEYDOWN, 0xE9, SDL_SCANCODE_2), textEvent("\xC3\xA9")},
       {{"keyDown", 50, 233, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(merge(c.events), c.expected) << c.name;
}

// A text goes to the oldest key-down still waiting that may type it, also when an input method
// hands it over after later key-downs; a key that typed nothing keeps the next key's text from
// going astray.
TEST(KeyboardEvents, EachTextGoesToTheOldestKeyDownThatMayTypeIt) {
  const SDL_Event downX = keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
  const SDL_Event downB = keyEvent(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B);
  const SDL_Event downSpace = keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE);
  const SDL_Event downA = keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
  // A dead key as SDL gives it on a German layout under X11: a symbol that has no character.
  const SDL_Event downDead = keyEvent(SDL_KEYDOWN, SDLK_SCANCODE_MASK, SDL_SCANCODE_EQUALS);
  const SDL_Event upDead = keyEvent(SDL_KEYUP, SDLK_SCANCODE_MASK, SDL_SCANCODE_EQUALS);
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Seen> expected;
  };
  const std::vector<Case> cases = {
      {"dead key, then Space: one key-down that carries the accent",
       {downDead, upDead, downSpace, textEvent("'"),
        keyEvent(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE)},
       {{"keyDown", 187, 0, false},
        {"keyUp", 187, 0, false},
        {"keyDown", 32, '\'', false},
        {"keyUp", 32, 0, false}}},
      {"a letter that composes nothing gets no text, and Enter keeps its place",
       {downX, keyEvent(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X),
        keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), downB, textEvent("b")},
       {{"keyDown", 88, 0, false},
        {"keyUp", 88, 0, false},
        {"keyDown", 13, 13, false},
        {"keyDown", 66, 'b', false}}},
      {"a letter that composes nothing, then Backspace: the next letter is not erased",
       {downX, keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), downB,
        textEvent("b")},
       {{"keyDown", 88, 0, false}, {"keyDown", 8, 8, false}, {"keyDown", 66, 'b', false}}},
      {"a letter that typed nothing gives its place up to the space after it",
       {downA, downSpace, textEvent(" "), downX, textEvent("x")},
       {{"keyDown", 65, 0, false}, {"keyDown", 32, 32, false}, {"keyDown", 88, 'x', false}}},
      {"texts after key-ups, keys rolled over",
       {downA, downX, keyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), textEvent("x"),
        keyEvent(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X)},
       {{"keyDown", 65, 0, false},
        {"keyDown", 88, 'x', false},
        {"keyUp", 65, 0, false},
        {"keyUp", 88, 0, false}}},
      {"a text of two characters: the second is a key-down of its own",
       {downX, textEvent("^x")},
       {{"keyDown", 88, '^', false}, {"keyDown", 0, 'x', false}}},
      {"an arrow and Control+A type nothing and take no text",
       {keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT),
        keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), downX, textEvent("x")},
       {{"keyDown", 37, 0, false}, {"keyDown", 65, 0, false}, {"keyDown", 88, 'x', false}}},
      {"Control+1 that types after all",
       {keyEvent(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL), textEvent("1"), downSpace,
        textEvent(" ")},
       {{"keyDown", 49, 0, false}, {"keyDown", 0, '1', false}, {"keyDown", 32, 32, false}}},
      {"Alt+Space that types its space",
       {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT), textEvent(" ")},
       {{"keyDown", 32, 32, true}}},
      {"a text only after the poll: nothing lost",
       {downX, flushHere(), textEvent("x")},
       {{"keyDown", 88, 0, false}, {"keyDown", 0, 'x', false}}},
      {"a Space's text only after the poll: its accent not typed as well",
       {downSpace, flushHere(), textEvent("^")},
       {{"keyDown", 32, 0, false}}},
      {"a late space is settled once: the next space types",
       {downSpace, flushHere(), textEvent(" "), downSpace, textEvent(" ")},
       {{"keyDown", 32, 0, false}, {"keyDown", 32, 32, false}}},
      {"an input method's texts after both key-downs",
       {downX, downSpace, textEvent("x"), textEvent(" ")},
       {{"keyDown", 88, 'x', false}, {"keyDown", 32, 32, false}}},
      {"an input method's texts after both key-downs, Space first",
       {downSpace, downX, textEvent(" "), textEvent("x")},
       {{"keyDown", 32, 32, false}, {"keyDown", 88, 'x', false}}},
      {"an input method's texts only in the next poll: the space stays after the x",
       {downX, downSpace, flushHere(), textEvent("x"), textEvent(" ")},
       {{"keyDown", 88, 0, false}, {"keyDown", 0, 'x', false}, {"keyDown", 32, 32, false}}},
      {"a letter that composes nothing, then a Space whose accent comes after the next key-down",
       {downA, downSpace, downX, textEvent("^"), textEvent("x")},
       {{"keyDown", 65, 0, false}, {"keyDown", 32, '^', false}, {"keyDown", 88, 'x', false}}},
      {"a late Space given up, then a new key: the text is the new key's",
       {downSpace, flushHere(), downX, textEvent("x"), textEvent(" ")},
       {{"keyDown", 32, 0, false}, {"keyDown", 88, 'x', false}, {"keyDown", 0, ' ', false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(merge(c.events), c.expected) << c.name;
}

// Every order in which SDL may give the events types what was pressed. Without an input method,
// each text comes after its own key-down and before the next key-down, a key-up anywhere after
// its key-down while at most one other key goes down (keys rolled over). With one, the texts come
// in key order but after any of the later key-downs, in the same poll or in the next (each key
// tapped). Among the keys, a letter after a dead key that waits for a text in vain, and a Space
// that carries an accent.
TEST(KeyboardEvents, EveryOrderOfKeysTextsAndKeyUpsTypesWhatWasPressed) {
  struct Key {
    SDL_Event down;
    const char* text;  // null: the key types nothing
    Seen seen;         // its key-down as the stage gets it
  };
  const std::vector<Key> keys = {
      {keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X), "x", {"keyDown", 88, 'x', false}},
      {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), " ", {"keyDown", 32, 32, false}},
      {keyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL),
       nullptr,
       {"keyDown", 65, 0, false}},
      {keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
       nullptr,
       {"keyDown", 8, 8, false}},
      {keyEvent(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y), "y", {"keyDown", 89, 'y', false}},
      {keyEvent(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT),
       "!",
       {"keyDown", 49, '!', false}},
      {keyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q), nullptr, {"keyDown", 81, 0, false}},
      {keyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), "^", {"keyDown", 32, '^', false}},
      {keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
       nullptr,
       {"keyDown", 13, 13, false}},
      {keyEvent(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z), "z", {"keyDown", 90, 'z', false}},
  };
  const int savedMax = lanthorn::Text::inputmaxlength;
  lanthorn::Text::inputmaxlength = 40;
  lanthorn::Input::resetKeys();

  const size_t n = keys.size();
  // What each event of an order is: the key and whether it is its key-down, text or key-up.
  enum Kind { DOWN, TEXT, UP, POLL_END };
  std::vector<std::pair<Kind, size_t>> order;
  std::vector<bool> upPlaced(n, false);
  int orders = 0;
  auto check = [&] {
    ++orders;
    std::vector<SDL_Event> events;
    std::vector<Seen> expected;
    bool polls = false;
    for (auto [kind, i] : order) {
      if (kind == POLL_END) {
        events.push_back(flushHere());
        polls = true;
        continue;
      }
      if (kind == TEXT) {
        events.push_back(textEvent(keys[i].text));
        continue;
      }
      SDL_Event e = keys[i].down;
      if (kind == UP) e.type = SDL_KEYUP;
      events.push_back(e);
      expected.push_back(kind == DOWN ? keys[i].seen
                                      : Seen{"keyUp", keys[i].seen.keyCode, 0, false});
    }
    lanthorn::Input::keybuffer.clear();
    std::vector<Seen> seen;
    for (const Seen& e : merge(events)) {
      seen.push_back(e);
      KeyboardEvent event(e.type);
      event.keyCode = e.keyCode;
      event.charCode = e.charCode;
      if (e.type == platform::EventType::KEY_DOWN) {
        lanthorn::Input::handlekeydown(event);
      } else {
        lanthorn::Input::handlekeyup(event);
      }
    }
    ASSERT_EQ(lanthorn::Input::keybuffer, "xy! z") << "order " << orders;
    if (!polls) {
      ASSERT_EQ(seen, expected) << "order " << orders;
      return;
    }
    // A key-down sent at the end of a poll without its text carries none, and the text comes as
    // a key-down of its own; every key still comes in its place, and every key types in order
    // what it typed (Backspace and Enter included).
    std::vector<std::pair<std::string, int>> keysSeen, keysExpected;
    std::string typed, typedExpected;
    auto typing = [](const Seen& e) -> std::string {
      if (e.type != platform::EventType::KEY_DOWN) return "";
      if (e.keyCode == 32) return " ";
      if (e.keyCode == 8 || e.keyCode == 13) return std::string(1, char(e.charCode));
      return e.charCode >= 32 && e.charCode <= 126 ? std::string(1, char(e.charCode)) : "";
    };
    for (const Seen& e : seen) {
      if (e.keyCode != 0) keysSeen.emplace_back(e.type, e.keyCode);
      typed += typing(e);
    }
    for (const Seen& e : expected) {
      keysExpected.emplace_back(e.type, e.keyCode);
      typedExpected += typing(e);
    }
    ASSERT_EQ(keysSeen, keysExpected) << "order " << orders;
    ASSERT_EQ(typed, typedExpected) << "order " << orders;
  };
  // Places the rest after `order`: `next` is the next key to go down, `textDue` whether the key
  // that went down last still has its text to come.
  std::function<void(size_t, bool)> place = [&](size_t next, bool textDue) {
    if (::testing::Test::HasFatalFailure()) return;
    const size_t downs = next;  // keys 0 .. next - 1 are down
    bool allUp = true;
    for (size_t i = 0; i < downs; ++i) allUp = allUp && upPlaced[i];
    if (next == n && !textDue && allUp) {
      check();
      return;
    }
    // The next key-down: once the text before it has come and at most one key is still down.
    if (next < n && !textDue && (next < 2 || upPlaced[next - 2])) {
      order.push_back({DOWN, next});
      place(next + 1, keys[next].text != nullptr);
      order.pop_back();
    }
    if (textDue) {
      order.push_back({TEXT, next - 1});
      place(next, false);
      order.pop_back();
    }
    for (size_t i = next >= 2 ? next - 2 : 0; i < downs; ++i) {
      if (upPlaced[i]) continue;
      upPlaced[i] = true;
      order.push_back({UP, i});
      place(next, textDue);
      order.pop_back();
      upPlaced[i] = false;
    }
  };
  place(0, false);
  EXPECT_EQ(orders, 175912);

  // Texts from an input method: the key-downs of the keys not yet typed are `next` .. n - 1, the
  // texts still to come those of the keys from `text` on that went down. `freshFrom` is the first
  // key that went down in this poll: the texts of keys before it are a poll late already and come
  // before this poll ends. At most two polls end before the last one.
  std::function<void(size_t, size_t, size_t, int)> late = [&](size_t next, size_t text,
                                                              size_t freshFrom, int pollEnds) {
    if (::testing::Test::HasFatalFailure()) return;
    while (text < next && !keys[text].text) ++text;
    if (next == n && text == n) {
      check();
      return;
    }
    if (next < n) {
      order.push_back({DOWN, next});
      order.push_back({UP, next});
      late(next + 1, text, freshFrom, pollEnds);
      order.pop_back();
      order.pop_back();
    }
    if (text < next) {
      order.push_back({TEXT, text});
      late(next, text + 1, freshFrom, pollEnds);
      order.pop_back();
    }
    const bool startOfPoll = order.empty() || order.back().first == POLL_END;
    if (pollEnds < 2 && !startOfPoll && text >= freshFrom) {
      order.push_back({POLL_END, 0});
      late(next, text, next, pollEnds + 1);
      order.pop_back();
    }
  };
  orders = 0;
  late(0, 0, 0, 0);
  EXPECT_EQ(orders, 95711);
  lanthorn::Input::keybuffer.clear();
  lanthorn::Text::inputmaxlength = savedMax;
}

TEST(KeyboardEvents, EveryLibraryKeyMapsFromItsSdlKey) {
  const std::vector<std::pair<SDL_Keycode, int>> table = {{SDLK_a, 65},
                                                          {SDLK_z, 90},
                                                          {SDLK_0, 48},
                                                          {SDLK_9, 57},
                                                          {SDLK_F1, 112},
                                                          {SDLK_F12, 123},
                                                          {SDLK_ESCAPE, 27},
                                                          {SDLK_MINUS, 189},
                                                          {SDLK_EQUALS, 187},
                                                          {SDLK_DELETE, 46},
                                                          {SDLK_BACKSPACE, 8},
                                                          {SDLK_LEFTBRACKET, 219},
                                                          {SDLK_RIGHTBRACKET, 221},
                                                          {SDLK_BACKSLASH, 220},
                                                          {SDLK_CAPSLOCK, 20},
                                                          {SDLK_SEMICOLON, 186},
                                                          {SDLK_QUOTE, 222},
                                                          {SDLK_RETURN, 13},
                                                          {SDLK_KP_ENTER, 13},
                                                          {SDLK_LSHIFT, 16},
                                                          {SDLK_RSHIFT, 16},
                                                          {SDLK_COMMA, 188},
                                                          {SDLK_PERIOD, 190},
                                                          {SDLK_SLASH, 191},
                                                          {SDLK_LCTRL, 17},
                                                          {SDLK_RCTRL, 17},
                                                          {SDLK_LALT, 18},
                                                          {SDLK_RALT, 18},
                                                          {SDLK_SPACE, 32},
                                                          {SDLK_UP, 38},
                                                          {SDLK_DOWN, 40},
                                                          {SDLK_LEFT, 37},
                                                          {SDLK_RIGHT, 39},
                                                          {SDLK_TAB, 9},
                                                          {SDLK_HOME, 36},
                                                          {SDLK_END, 35},
                                                          {SDLK_PAGEUP, 33},
                                                          {SDLK_PAGEDOWN, 34},
                                                          {SDLK_INSERT, 45},
                                                          {SDLK_KP_0, 96},
                                                          {SDLK_KP_9, 105},
                                                          {SDLK_LGUI, 91}};
  for (auto [sym, code] : table) {
    EXPECT_EQ(platform::Keyboard::keyCodeFor(sym, SDL_GetScancodeFromKey(sym)), code)
        << SDL_GetKeyName(sym);
  }
  EXPECT_EQ(platform::Keyboard::keyCodeFor(SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), 0);
}

// The whole road from SDL's queue through the loop to the library's key states.
TEST(KeyboardEvents, SdlKeysReachTheLibraryThroughTheLoop) {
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
  EXPECT_EQ(lanthorn::Input::keybuffer, "h 2");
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

TEST(KeyboardEvents, AltEnterNobodyStopsSwitchesTheWindowMode) {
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

TEST(MouseEvents, SdlMouseBecomesStageEvents) {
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

// A change of the window's size in pixels is announced on the stage, once, with the stage's size
// already the new one; a window event that changes nothing is not.
TEST(Loop, TheStageAnnouncesAChangeOfTheWindowsSize) {
  testsupport::Headless app;
  std::vector<std::string> seen;
  app.stage().addEventListener(platform::EventType::RESIZE, [&](platform::Event&) {
    seen.push_back(std::to_string(app.stage().stageWidth) + "x" +
                   std::to_string(app.stage().stageHeight));
  });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  testsupport::Headless::pushSdl(e);
  app.poll();
  EXPECT_TRUE(seen.empty());
  app.stage().displayState = platform::StageDisplayState::NORMAL;
  app.poll();
  app.stage().displayState = platform::StageDisplayState::FULL_SCREEN_INTERACTIVE;
  app.poll();
  app.poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"768x432", "1920x1080"}));
}

TEST(Loop, WindowCloseEndsTheLoop) {
  testsupport::Headless app;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  testsupport::Headless::pushSdl(quit);
  EXPECT_FALSE(platform::Lib::poll());
  EXPECT_FALSE(platform::Lib::running());
  EXPECT_FALSE(platform::Lib::poll());
}

// A close request of the window manager asks the close hook; a quit request of the system
// (SIGINT, SIGTERM) ends the loop whatever the hook says.
TEST(Loop, TheCloseHookDecidesOnWindowCloseButNotOnQuit) {
  struct Case {
    const char* name;
    int hook;  // -1 none, 0 refuses, 1 allows
    bool quit;
    bool endsTheLoop;
  };
  const Case cases[] = {
      {"window close, no hook", -1, false, true}, {"window close, allowed", 1, false, true},
      {"window close, refused", 0, false, false}, {"quit, no hook", -1, true, true},
      {"quit, refusing hook", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Headless app;
    int asked = 0;
    if (c.hook >= 0) {
      platform::Lib::setCloseHook([&asked, &c] {
        ++asked;
        return c.hook == 1;
      });
    }
    SDL_Event e{};
    if (c.quit) {
      e.type = SDL_QUIT;
    } else {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    testsupport::Headless::pushSdl(e);
    EXPECT_EQ(platform::Lib::poll(), !c.endsTheLoop);
    EXPECT_EQ(platform::Lib::running(), !c.endsTheLoop);
    EXPECT_EQ(asked, !c.quit && c.hook >= 0 ? 1 : 0);
    platform::Lib::setCloseHook(nullptr);
  }
}

// A hook set by an object of the application points into it: once the loop has ended, it is no
// longer asked, and the next loop starts without one.
TEST(Loop, TheEndOfTheLoopForgetsTheCloseHook) {
  struct Quiet {};
  static const lanthorn::SceneClass quiet = lanthorn::SceneClass::of<Quiet>("Main");
  auto app =
      std::make_unique<testsupport::Headless>(testsupport::HeadlessOptions{1920, 1080, &quiet});
  int asked = 0;
  platform::Lib::setCloseHook([&asked] {
    ++asked;
    return false;
  });
  app.reset();
  app = std::make_unique<testsupport::Headless>(testsupport::HeadlessOptions{1920, 1080, &quiet});
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  testsupport::Headless::pushSdl(e);
  EXPECT_FALSE(platform::Lib::poll());
  EXPECT_EQ(asked, 0);
}

TEST(Loop, PollHooksRunEveryPollUntilRemoved) {
  testsupport::Headless app;
  int runs = 0;
  const int id = platform::Lib::addPollHook([&] { ++runs; });
  app.poll();
  app.poll();
  EXPECT_EQ(runs, 2);
  platform::Lib::removePollHook(id);
  app.poll();
  EXPECT_EQ(runs, 2);
}

TEST(Loop, AnErrorInAStepIsOfferedAsUncaughtErrorFirst) {
  testsupport::Headless app;
  const int id = platform::Lib::addPollHook([] { throw platform::Error("ERROR: in a hook"); });
  try {
    app.poll();
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "ERROR: in a hook");
  }
  platform::Lib::removePollHook(id);
}

// ---- How the process ends --------------------------------------------------------------------

TEST(ProcessEnd, UncaughtErrorWritesTheTextAndEndsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(platform::Lib::uncaught(std::make_exception_ptr(
                  platform::Error("ERROR: In loadimage, cannot find data/graphics/x.png."))),
              ::testing::ExitedWithCode(1),
              "^ERROR: In loadimage, cannot find data/graphics/x\\.png\\.\n$");
  EXPECT_EXIT(platform::Lib::uncaught(std::make_exception_ptr(platform::Error(""))),
              ::testing::ExitedWithCode(1), "^\n$");
  EXPECT_EXIT(platform::Lib::uncaught(nullptr), ::testing::ExitedWithCode(1), "^\n$");
}

TEST(ProcessEnd, AnErrorInATimerTickEndsTheProgramWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testsupport::Headless app;
        // The program listens for no uncaught errors: drop the harness's listener.
        platform::Lib::current()->loaderInfo = platform::LoaderInfo::create(nullptr);
        platform::Timer failing(10);
        failing.run = [] { throw platform::Error("ERROR: from a tick"); };
        app.advance(10);
      },
      ::testing::ExitedWithCode(1), "ERROR: from a tick\n");
}

TEST(ProcessEnd, ErrorBoxWritesTheTextOnStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        platform::Lib::showErrorBox("Cannot start the display: no display");
        std::exit(255);
      },
      ::testing::ExitedWithCode(255), "Cannot start the display: no display\n");
}

TEST(ProcessEnd, ExitEndsAtOnceWithTheStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(platform::Lib::exit(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(platform::Lib::exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
