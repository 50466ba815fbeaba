// The key codes of SDL's keys, and the merge of SDL's key-downs and texts into the stage's
// key-downs.
#include "platform/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Events.h"
#include "tests/support/SdlKeyEvents.h"

namespace {

using platform::KeyboardEvent;
using testsupport::keyEvent;
using testsupport::textEvent;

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

// Events fed to the merger, and the key events the stage must get from them.
struct MergeCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<Seen> expected;
};

TEST(KeyboardEvents, KeyDownAndTextInputMergeIntoOneEvent) {
  const std::vector<MergeCase> cases = {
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
  for (const MergeCase& c : cases) EXPECT_EQ(merge(c.events), c.expected) << c.name;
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
  const std::vector<MergeCase> cases = {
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
  for (const MergeCase& c : cases) EXPECT_EQ(merge(c.events), c.expected) << c.name;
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
    lanthorn::Input::enteredlines.clear();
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
    // Enter ends the line it follows; "z" begins the next one.
    ASSERT_EQ(lanthorn::Input::enteredlines, std::deque<std::string>{"xy! "}) << "order " << orders;
    ASSERT_EQ(lanthorn::Input::keybuffer, "z") << "order " << orders;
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
  lanthorn::Input::enteredlines.clear();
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

}  // namespace
