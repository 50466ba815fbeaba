/*
 * Drives lanthorn::Input through a platform::Stage. The fixture dispatches KEY_DOWN and KEY_UP
 * events to the stage that Input::init listened on, calls Input::update to advance a step, and
 * reads the module's tables (current, keyheld, keydelay, keybuffer, enteredlines) directly.
 * Because that state is module-wide, SetUp resets the frame modules before init, and tests with
 * several cases either rebuild the fixture per case or overwrite the buffers they check. The cases
 * pin the per-step key states, the typed-text rules under a 40-character cap, getchar's one-step
 * reporting and delaypressed's query counting.
 */
#include "lanthorn/Input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lanthorn/Text.h"
#include "platform/DisplayObject.h"
#include "tests/support/LibraryState.h"

namespace {

using lanthorn::Key;
using lanthorn::Keystate;
namespace Input = lanthorn::Input;

class InputKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetFrameModules();
    Input::init(&stage);
    // Fixes the cap on keybuffer that the typed-text cases rely on; the full string there is
    // exactly 40 characters.
    lanthorn::Text::inputmaxlength = 40;
  }
  void TearDown() override { Input::unload(&stage); }

  // Returns the event after dispatch so a test can read flags the listener set on it, such as
  // propagationStopped.
  platform::KeyboardEvent down(int code, int charCode = 0, bool alt = false) {
    platform::KeyboardEvent e(platform::EventType::KEY_DOWN);
    e.keyCode = code;
    e.charCode = charCode;
    e.altKey = alt;
    stage.dispatchEvent(e);
    return e;
  }
  void up(int code) {
    platform::KeyboardEvent e(platform::EventType::KEY_UP);
    e.keyCode = code;
    stage.dispatchEvent(e);
  }
  void type(const std::string& text) {
    for (char c : text) {
      // A lower-case letter uses the upper-case letter as key code, so 'a' is key 65 with char
      // code 97; other characters use their own value for both.
      const int code = c >= 'a' && c <= 'z' ? c - 32 : c;
      down(code, c);
      up(code);
    }
  }
  // Goes through keymap because current is indexed by key code, not by Key.
  Keystate state(Key key) { return Input::current[size_t(Input::keymap[key])]; }

  platform::Stage stage;
};

TEST_F(InputKeyboard, EveryKeyHasItsCode) {
  const std::vector<std::pair<Key, int>> table = {
      {Key::A, 65},         {Key::Z, 90},          {Key::ZERO, 48},     {Key::NINE, 57},
      {Key::F1, 112},       {Key::F12, 123},       {Key::ESCAPE, 27},   {Key::MINUS, 189},
      {Key::PLUS, 187},     {Key::DELETE, 46},     {Key::BACKSPACE, 8}, {Key::LBRACKET, 219},
      {Key::RBRACKET, 221}, {Key::BACKSLASH, 220}, {Key::CAPSLOCK, 20}, {Key::SEMICOLON, 186},
      {Key::QUOTE, 222},    {Key::ENTER, 13},      {Key::SHIFT, 16},    {Key::COMMA, 188},
      {Key::PERIOD, 190},   {Key::SLASH, 191},     {Key::CONTROL, 17},  {Key::ALT, 18},
      {Key::SPACE, 32},     {Key::UP, 38},         {Key::DOWN, 40},     {Key::LEFT, 37},
      {Key::RIGHT, 39},     {Key::TAB, 9},         {Key::HOME, 36},     {Key::END, 35},
      {Key::PAGEUP, 33},    {Key::PAGEDOWN, 34}};
  for (auto [key, code] : table) {
    EXPECT_EQ(Input::keymap[key], code) << int(key);
    EXPECT_EQ(Input::lookup[code], key) << code;
  }
  // keymap and lookup are the two directions of one 76-key table, while current has a slot for
  // each of the 256 key codes; lastcharcode starts at -1 after init.
  EXPECT_EQ(Input::keymap.size(), 76u);
  EXPECT_EQ(Input::lookup.size(), 76u);
  EXPECT_EQ(Input::current.size(), 256u);
  EXPECT_EQ(Input::lastcharcode, -1);
}

TEST_F(InputKeyboard, StatesThroughEventsAndSteps) {
  struct Case {
    const char* name;
    std::vector<char> script;     // d = key-down of A, u = key-up of A, s = a step
    std::vector<Keystate> after;  // the state of A after each step
    bool pressedAtEnd;
  };
  // Two key-downs before the first step count as held rather than newly pressed. A key that went
  // down and up between steps is still seen as justpressed in that step and as justreleased in the
  // next.
  const std::vector<Case> cases = {
      {"tapped between two steps: seen as pressed, then as released",
       {'d', 'u', 's', 's', 's'},
       {Keystate::justpressed, Keystate::justreleased, Keystate::notpressed},
       false},
      {"tapped with auto-repeat between two steps",
       {'d', 'd', 'u', 's', 's', 's'},
       {Keystate::justpressed, Keystate::justreleased, Keystate::notpressed},
       false},
      {"tapped twice between two steps, held after the second",
       {'d', 'u', 'd', 's', 's'},
       {Keystate::justpressed, Keystate::pressed},
       true},
      {"tapped again in the step that shows the first tap",
       {'d', 'u', 's', 'd', 'u', 's', 's', 's'},
       {Keystate::justpressed, Keystate::justpressed, Keystate::justreleased, Keystate::notpressed},
       false},
      {"held, then tapped between two steps",
       {'d', 's', 'u', 'd', 'u', 's', 's', 's'},
       {Keystate::justpressed, Keystate::justpressed, Keystate::justreleased, Keystate::notpressed},
       false},
      {"released, then pressed again and held between two steps",
       {'d', 's', 'u', 'd', 's', 's'},
       {Keystate::justpressed, Keystate::pressed, Keystate::pressed},
       true},
      {"tapped, then held again before the step that releases it: a new press",
       {'d', 'u', 's', 'd', 's', 's'},
       {Keystate::justpressed, Keystate::justpressed, Keystate::pressed},
       true},
      {"tapped, then held again before the step that releases it, and released after",
       {'d', 'u', 's', 'd', 's', 's', 'u', 's', 's'},
       {Keystate::justpressed, Keystate::justpressed, Keystate::pressed, Keystate::justreleased,
        Keystate::notpressed},
       false},
      {"held for steps",
       {'d', 's', 's', 's'},
       {Keystate::justpressed, Keystate::pressed, Keystate::pressed},
       true},
      {"auto-repeat before the step",
       {'d', 'd', 's', 's'},
       {Keystate::pressed, Keystate::pressed},
       true},
      {"auto-repeat while held",
       {'d', 's', 'd', 's'},
       {Keystate::justpressed, Keystate::pressed},
       true},
      {"released after holding",
       {'d', 's', 's', 'u', 's', 's'},
       {Keystate::justpressed, Keystate::pressed, Keystate::justreleased, Keystate::notpressed},
       false},
      {"up without down", {'u', 's'}, {Keystate::notpressed}, false},
  };
  for (const Case& c : cases) {
    // Rebuilds Input for each script so that no key state carries over from the previous case.
    TearDown();
    SetUp();
    std::vector<Keystate> seen;
    for (char op : c.script) {
      if (op == 'd') down(65, 'a');
      if (op == 'u') up(65);
      if (op == 's') {
        Input::update();
        seen.push_back(state(Key::A));
        // pressed is the held flag: true from key-down to key-up, the key-down step too.
        EXPECT_EQ(Input::pressed(Key::A), Input::keyheld[65]) << c.name;
      }
    }
    EXPECT_EQ(seen, c.after) << c.name;
    EXPECT_EQ(Input::pressed(Key::A), c.pressedAtEnd) << c.name;
  }
}

// Querying justpressed does not use it up, while the first justreleased query turns the key's
// state into notpressed.
TEST_F(InputKeyboard, JustReleasedAnswersOnceJustPressedEveryTime) {
  down(65, 'a');
  Input::update();
  EXPECT_TRUE(Input::justpressed(Key::A));
  EXPECT_TRUE(Input::justpressed(Key::A));
  up(65);
  Input::update();
  EXPECT_TRUE(Input::justreleased(Key::A));
  EXPECT_FALSE(Input::justreleased(Key::A));
  EXPECT_EQ(state(Key::A), Keystate::notpressed);
}

TEST_F(InputKeyboard, TypedTextWithinTheCap) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<std::pair<int, int>> keys;  // key code, char code
    std::string after;
  };
  const std::string full(40, 'x');
  const std::vector<Case> cases = {
      {"letters and digits", "", {{72, 'H'}, {73, 'i'}, {50, '2'}}, "Hi2"},
      {"space with char code 0", "a", {{32, 0}}, "a "},
      {"space typed once with its char code", "", {{32, 32}}, " "},
      {"backspace removes the last", "abc", {{8, 8}}, "ab"},
      {"backspace on empty does nothing", "", {{8, 8}}, ""},
      {"backspace works when full", full, {{8, 8}}, full.substr(1)},
      {"full drops characters and spaces", full, {{65, 'a'}, {32, 32}}, full},
      {"one below the cap takes one more",
       full.substr(1),
       {{65, 'a'}, {66, 'b'}},
       full.substr(1) + "a"},
      {"keypad digit has no state but types", "", {{97, '1'}}, "1"},
      {"outside 32 to 126 is not typed", "", {{0, 233}, {9, 9}, {13, 13}, {27, 27}, {46, 127}}, ""},
      {"tilde is typed", "", {{192, '~'}}, "~"},
      // A Turkish keyboard's i keys: the capital dotted I and the small dotless i.
      {"dotted capital I and dotless i as I and i",
       "C",
       {{73, 0x130}, {82, 'R'}, {67, 'C'}, {76, 'L'}, {73, 0x131}, {78, 'n'}},
       "CIRCLin"},
      {"the letters beside them are not typed", "", {{0, 0x12F}, {0, 0x132}, {0, 0x11F}}, ""},
      {"full takes no dotted capital I", full, {{73, 0x130}}, full},
  };
  for (const Case& c : cases) {
    Input::keybuffer = c.before;
    for (auto [code, ch] : c.keys) {
      down(code, ch);
      up(code);
    }
    EXPECT_EQ(Input::keybuffer, c.after) << c.name;
  }
  // The keypad digit changed no state.
  EXPECT_EQ(Input::lookup.count(97), 0u);
  EXPECT_EQ(Input::current[97], Keystate::notpressed);
}

TEST_F(InputKeyboard, AltEnterStopsPropagationAndStillActsAsEnter) {
  Input::keybuffer = "word";
  // Key 13 with char code 13 and Alt held.
  platform::KeyboardEvent e = down(13, 13, true);
  EXPECT_TRUE(e.propagationStopped);
  Input::update();
  EXPECT_TRUE(Input::justpressed(Key::ENTER));
  // Like Enter, it ends the line at its key-down.
  EXPECT_EQ(Input::keybuffer, "");
  // The line goes to enteredlines without the Enter, and keybuffer starts empty again.
  EXPECT_EQ(Input::enteredlines, std::deque<std::string>{"word"});
  // Enter alone, or Alt with another key, is left to propagate.
  EXPECT_FALSE(down(13, 13, false).propagationStopped);
  EXPECT_FALSE(down(65, 'a', true).propagationStopped);
}

TEST_F(InputKeyboard, GetcharReportsACharacterInOneStepOnly) {
  // The first step after init, with no key yet, reports the character with code 0.
  Input::update();
  // getchar gives a one-character string, here the NUL character, not an empty one.
  EXPECT_EQ(Input::getchar(), std::string(1, '\0'));
  Input::update();
  EXPECT_EQ(Input::getchar(), "");

  // type sends each key-down and its key-up, so the letter is in before the step.
  type("a");
  Input::update();
  EXPECT_EQ(Input::getchar(), "a");
  Input::update();
  EXPECT_EQ(Input::getchar(), "");

  // Typed twice before the step: reported once.
  type("bb");
  Input::update();
  EXPECT_EQ(Input::getchar(), "b");
  Input::update();
  EXPECT_EQ(Input::getchar(), "");

  // Typed again between the reporting step and the one after: still reported once.
  type("c");
  Input::update();
  EXPECT_EQ(Input::getchar(), "c");
  type("c");
  Input::update();
  // The second c came after its reporting step and matches the character already reported, so no
  // step reports it.
  EXPECT_EQ(Input::getchar(), "");

  // A different character in between is reported in the next step.
  type("d");
  Input::update();
  type("e");
  // d was reported at the first update; e differs from it, so the next update reports it.
  Input::update();
  EXPECT_EQ(Input::getchar(), "e");
}

TEST_F(InputKeyboard, DelaypressedCountsQueriesWhileHeld) {
  struct Case {
    int delay;
    std::vector<bool> answers;
  };
  // With delay 3, the first query while held answers true, and so does every third one after it;
  // delays of 1 or less answer true each time.
  const std::vector<Case> cases = {
      {3, {true, false, false, true, false, false, true}},
      {1, {true, true, true, true}},
      {0, {true, true, true}},
      {2, {true, false, true, false}},
  };
  // Cases share the fixture; the key-up and update at the end of each case put keydelay[68] back
  // to 0 for the next.
  for (const Case& c : cases) {
    down(68, 'd');
    std::vector<bool> answers;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      Input::update();
      answers.push_back(Input::delaypressed(Key::D, c.delay));
    }
    EXPECT_EQ(answers, c.answers) << "delay " << c.delay;
    up(68);
    Input::update();
    EXPECT_FALSE(Input::delaypressed(Key::D, c.delay));
    EXPECT_EQ(Input::keydelay[68], 0);
  }
  // A fresh key-down puts the counter back to 0.
  down(68, 'd');
  // No update runs between these queries, so the counter advances per query, not per step, and
  // answers true right after the key-down.
  EXPECT_TRUE(Input::delaypressed(Key::D, 5));
  EXPECT_FALSE(Input::delaypressed(Key::D, 5));
  up(68);
  down(68, 'd');
  // Up then down again, without a step, starts the count over.
  EXPECT_TRUE(Input::delaypressed(Key::D, 5));
}

TEST_F(InputKeyboard, ResetWhileHeldThenRepeatIsJustPressedAgain) {
  down(65, 'a');
  Input::update();
  Input::keybuffer = "keep";
  // reset clears the key states and the held flag but leaves keybuffer as it was.
  Input::reset();
  EXPECT_EQ(state(Key::A), Keystate::notpressed);
  EXPECT_FALSE(Input::pressed(Key::A));
  EXPECT_EQ(Input::keybuffer, "keep");
  down(65, 'a');  // the held key's next repeat
  Input::update();
  // After reset, the repeat's key-down counts as a new press.
  EXPECT_TRUE(Input::justpressed(Key::A));
}

TEST_F(InputKeyboard, UnloadStopsListening) {
  // After unload the stage's events no longer reach Input, so neither the key state nor keybuffer
  // changes.
  Input::unload(&stage);
  down(65, 'a');
  Input::update();
  EXPECT_FALSE(Input::justpressed(Key::A));
  EXPECT_EQ(Input::keybuffer, "");
}

}  // namespace
