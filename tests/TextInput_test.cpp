#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Events.h"
#include "platform/TextField.h"
#include "tests/support/TextFixture.h"

namespace T = lanthorn::Text;
namespace G = lanthorn::Gfx;
namespace I = lanthorn::Input;

namespace {

constexpr uint32_t kResponse = 0xCCCCCC;
constexpr uint32_t kPrompt = 0xFFFFFF;

// The input line as the toy uses it: the font "fixture" at size 2, anchor CENTER, the line at
// the centre of the screen with an empty prompt, keys injected as the stage's key events.
class TextInputTest : public testsupport::TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    I::resetKeys();
    I::keybuffer.clear();
    I::enteredlines.clear();
    T::setfont("fixture", 2);
    T::align(T::CENTER);
  }
  void TearDown() override {
    I::resetKeys();
    I::keybuffer.clear();
    I::enteredlines.clear();
    TextScreenTest::TearDown();
  }

  static void press(int keyCode, int charCode) {
    platform::KeyboardEvent down(platform::EventType::KEY_DOWN);
    down.keyCode = keyCode;
    down.charCode = charCode;
    I::handlekeydown(down);
  }
  static void release(int keyCode) {
    platform::KeyboardEvent up(platform::EventType::KEY_UP);
    up.keyCode = keyCode;
    I::handlekeyup(up);
  }
  static void type(const std::string& text) {
    for (char c : text) {
      const int code = std::toupper(static_cast<unsigned char>(c));
      press(code, c);
      release(code);
    }
  }
  // Enter goes down before the next step and comes up after it.
  static void enter() { press(13, 13); }
  static void enterup() { release(13); }

  // One step of the frame loop: key states, the picture cleared, the application's input line
  // with the hand-over, then (on a rendered step) the line drawn.
  bool step(bool rendered = true, bool callinput = true, const std::string& prompt = "") {
    I::update();
    if (rendered) G::backbuffer->fillRect(G::backbuffer->rect(), 0xFF000000);
    bool entered = false;
    if (callinput) {
      entered = T::input(T::CENTER, T::CENTER, prompt);
      if (entered) entries.push_back(T::getinput());
    }
    if (rendered) T::drawstringinput();
    return entered;
  }

  bool drawn(uint32_t colour = kResponse) const { return columnsOf(colour).count > 0; }

  std::vector<std::string> entries;
};

TEST_F(TextInputTest, TheLineShowsTheTypedTextOneStepLate) {
  const char* shown[] = {"", "a", "ab", "abc"};
  for (int i = 0; i < 4; ++i) {
    if (i < 3) type(std::string(1, "abc"[i]));
    step();
    EXPECT_EQ(T::input_response, shown[i]) << "step " << i;
  }
  EXPECT_EQ(T::inputtext, "abc");
  EXPECT_EQ(I::keybuffer, "abc");
  // "abc" is 24 wide at size 1 and drawn 48 wide centred on the typed text's place.
  EXPECT_EQ(T::input_textxp, 192 - 12);
  EXPECT_EQ(T::input_responsexp, 180);
  EXPECT_EQ(T::input_textyp, 98);
  EXPECT_EQ(T::input_responseyp, 98);
  const auto span = columnsOf(kResponse, 98, 117);
  EXPECT_EQ(span.first, 180 - 24);
  EXPECT_EQ(span.last, 180 + 24 - 1);
}

TEST_F(TextInputTest, EnterWithTheLastKeyHandsOverTheFreshTextAndHidesTheLine) {
  type("ab");
  step();
  type("c");
  enter();
  EXPECT_TRUE(step());
  enterup();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], "abc");
  EXPECT_EQ(T::lastentry, "abc");
  EXPECT_EQ(T::inputtext, "");
  EXPECT_EQ(I::keybuffer, "");
  EXPECT_EQ(T::input_show, 0);
  EXPECT_FALSE(drawn());
  // The next step shows the line again, empty.
  T::input_cursorglow = 0;
  step();
  EXPECT_EQ(T::input_response, "");
  EXPECT_EQ(T::input_show, 1);
}

TEST_F(TextInputTest, EnterOnAnEmptyLineIsNoEntry) {
  step();
  enter();
  EXPECT_FALSE(step());
  enterup();
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(I::keybuffer, "");
  EXPECT_EQ(T::lastentry, "");
}

// Keys given between two steps, in the order they go down: a letter or a space is tapped,
// '\n' taps Enter, '\r' presses Enter without letting it go (while it is down, the held key's
// repeat), '\v' lets Enter go, '\b' taps Backspace.
void keys(const std::string& sequence) {
  platform::KeyboardEvent down(platform::EventType::KEY_DOWN);
  platform::KeyboardEvent up(platform::EventType::KEY_UP);
  for (char c : sequence) {
    const bool enter = c == '\n' || c == '\r' || c == '\v';
    int code = std::toupper(static_cast<unsigned char>(c));
    if (c == '\b') code = 8;
    if (enter) code = 13;
    down.keyCode = up.keyCode = code;
    down.charCode = enter ? 13 : c;
    if (c != '\v') I::handlekeydown(down);
    if (c != '\r') I::handlekeyup(up);
  }
}

TEST_F(TextInputTest, LinesTypedAheadOfTheStepsAreHandedOverOneAStepInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // the keys given before each step
    std::vector<std::string> taken;  // what each step hands over ("" for nothing)
    std::string typing;              // the line being typed afterwards
  };
  const Case cases[] = {
      {"two words in one step", {"circle\nbox\n"}, {"circle", "box", ""}, ""},
      {"the next line begun in the step of the Enter",
       {"circle\nb", "ox\n"},
       {"circle", "box", ""},
       ""},
      {"three words in one step", {"red\ngreen\nblue\n"}, {"red", "green", "blue", ""}, ""},
      {"a line typed ahead while one waits",
       {"red\ngreen\nbl", "ue\nx"},
       {"red", "green", "blue", ""},
       "x"},
      {"Backspace after Enter edits only the new line",
       {"circle\n\b\bbx\box\n"},
       {"circle", "box", ""},
       ""},
      {"Backspace after Enter in the next step", {"circle\n", "\b\bbox"}, {"circle", ""}, "box"},
      {"Enter over an empty line hands over nothing",
       {"\n\ncircle\n\n", "\n"},
       {"circle", "", ""},
       ""},
      {"the held Enter's repeats end no line",
       {"circle\rbox\r\r", "\r", "\v\n"},
       {"circle", "", "box", ""},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    I::resetKeys();
    I::keybuffer.clear();
    I::enteredlines.clear();
    T::inputtext.clear();
    std::vector<std::string> taken;
    for (size_t i = 0; i < std::max(c.steps.size(), c.taken.size()); ++i) {
      if (i < c.steps.size()) keys(c.steps[i]);
      entries.clear();
      step();
      taken.push_back(entries.empty() ? "" : entries[0]);
      // A step that hands a line over hides the line.
      EXPECT_EQ(T::input_show, entries.empty() ? 1 : 0) << "step " << i;
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(I::keybuffer, c.typing);
    EXPECT_TRUE(I::enteredlines.empty());
  }
}

TEST_F(TextInputTest, FiftyWordsTypedInOneStepAreHandedOverInFiftySteps) {
  std::vector<std::string> words;
  std::string sequence;
  for (int i = 0; i < 50; ++i) {
    words.push_back(std::string("w") + char('a' + i / 10) + char('0' + i % 10));
    sequence += words.back() + "\n";
  }
  keys(sequence);
  for (int i = 0; i < 51; ++i) step();
  EXPECT_EQ(entries, words);
}

// The line typed after a waiting one shows once the waiting lines are taken, one step late.
TEST_F(TextInputTest, TheLineBeingTypedShowsAfterTheLinesTypedAhead) {
  keys("red\ngreen\nbl");
  step();
  step();
  EXPECT_EQ(T::input_response, "");
  step();
  EXPECT_EQ(T::input_response, "");
  EXPECT_EQ(T::inputtext, "bl");
  step();
  EXPECT_EQ(T::input_response, "bl");
  EXPECT_EQ(entries, (std::vector<std::string>{"red", "green"}));
}

TEST_F(TextInputTest, FortyFiveTypedCharactersKeepForty) {
  type(std::string(45, 'a'));
  step();
  step();
  EXPECT_EQ(T::inputtext, std::string(40, 'a'));
  EXPECT_EQ(T::input_response, std::string(40, 'a'));
  enter();
  step();
  enterup();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size(), 40u);
}

TEST_F(TextInputTest, TheLineIsDrawnOneMoreRenderedStepAfterInputStops) {
  type("ab");
  step();
  step();
  EXPECT_TRUE(drawn());
  step(true, false);
  EXPECT_TRUE(drawn());
  step(true, false);
  EXPECT_FALSE(drawn());
  EXPECT_EQ(T::input_show, 0);

  // Catch-up steps call input but draw nothing and do not count down.
  step(false, true);
  step(false, false);
  EXPECT_EQ(T::input_show, 2);
  step(true, false);
  EXPECT_TRUE(drawn());
  step(true, false);
  EXPECT_TRUE(drawn());
  step(true, false);
  EXPECT_FALSE(drawn());
}

TEST_F(TextInputTest, CursorBlinksTwiceInNinetySixRenderedSteps) {
  type("a");
  step();
  std::vector<int> on;
  T::input_cursorglow = 0;
  for (int i = 0; i < 96; ++i) {
    step();
    // The cursor is 8 pixels right of the text's end: centred on 188 + 8 + 8.
    if (columnsOf(kResponse, 98, 117).last == 204 + 8 - 1) on.push_back(T::input_cursorglow);
  }
  EXPECT_EQ(T::input_cursorglow, 0);  // 1, 2, ..., 95, 0
  std::vector<int> expected;
  for (int g = 24; g < 48; ++g) expected.push_back(g);
  for (int g = 72; g < 96; ++g) expected.push_back(g);
  EXPECT_EQ(on, expected);
}

TEST_F(TextInputTest, EmptyLineShowsTheCursorOnlyWhileThereAreNoObjects) {
  int objects = 0;
  T::objectcount = [&] { return objects; };
  T::input_cursorglow = 23;  // the next draw is in the cursor's on phase
  step();
  EXPECT_TRUE(drawn());  // only the cursor: the line is empty
  objects = 3;
  T::input_cursorglow = 23;
  step();
  EXPECT_FALSE(drawn());
  // Once something is typed the cursor is back.
  type("a");
  step();
  T::input_cursorglow = 23;
  step();
  EXPECT_EQ(columnsOf(kResponse, 98, 117).last, 204 + 8 - 1);
  // Unset, the hook counts no objects.
  T::objectcount = nullptr;
  I::keybuffer.clear();
  step();
  T::input_cursorglow = 23;
  step();
  EXPECT_TRUE(drawn());
}

TEST_F(TextInputTest, APromptOfTheFullLengthShowsNoCursor) {
  const std::string prompt(40, 'b');
  T::changesize(1);
  T::input_cursorglow = 23;
  step(true, true, prompt);
  EXPECT_TRUE(drawn(kPrompt));
  EXPECT_FALSE(drawn(kResponse));
  // One character shorter: the cursor shows.
  T::input_cursorglow = 23;
  step(true, true, prompt.substr(1));
  EXPECT_TRUE(drawn(kResponse));
}

TEST_F(TextInputTest, PromptAndTypedTextArePlacedTogether) {
  T::changesize(1);
  type("ab");
  step(true, true, "cd");
  step(true, true, "cd");
  // "cdab" is 32 wide: it starts at floor(192 - 16) = 176; the typed text after the prompt.
  EXPECT_EQ(T::input_textxp, 176);
  EXPECT_EQ(T::input_responsexp, 176 + 16);
  EXPECT_EQ(T::input_text, "cd");
}

TEST_F(TextInputTest, DrawingTheLineSelectsItsFontAgain) {
  type("a");
  step();
  T::changesize(1);
  T::drawstringinput();
  EXPECT_EQ(T::currentsize, 2);
  EXPECT_EQ(T::currentfont, "fixture");
}

// The input line in a TrueType font: the prompt in red and the typed text in green, so that
// the anti-aliased ink of each stays its own hue over the black screen.
class TextInputTrueTypeTest : public TextInputTest {
 protected:
  void SetUp() override {
    TextInputTest::SetUp();
    T::setfont("sans", 16);
    T::align(T::LEFT);
  }

  struct Box {
    int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1, mixed = 0;
  };
  // The boxes of the red ink (the prompt) and of the green ink (the typed text); a pixel with
  // both is counted as mixed.
  static std::pair<Box, Box> inks() {
    Box red, green;
    int mixed = 0;
    const auto& b = *G::backbuffer;
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const uint32_t p = b.getPixel32(x, y);
        const bool r = (p >> 16 & 0xFF) != 0, g = (p >> 8 & 0xFF) != 0;
        if (r && g) ++mixed;
        if (!r && !g) continue;
        Box& box = r ? red : green;
        box.minx = std::min(box.minx, x);
        box.miny = std::min(box.miny, y);
        box.maxx = std::max(box.maxx, x);
        box.maxy = std::max(box.maxy, y);
      }
    }
    red.mixed = green.mixed = mixed;
    return {red, green};
  }

  // Two steps with the typed text, the cursor off; the line as drawn.
  std::pair<Box, Box> show(double x, double y, const std::string& prompt,
                           const std::string& typed) {
    type(typed);
    I::update();
    T::input(x, y, prompt, 0xFF0000, 0x00FF00);
    I::update();
    G::backbuffer->fillRect(G::backbuffer->rect(), 0xFF000000);
    T::input(x, y, prompt, 0xFF0000, 0x00FF00);
    T::input_cursorglow = 0;
    T::drawstringinput();
    I::keybuffer.clear();
    T::inputtext.clear();
    return inks();
  }
};

TEST_F(TextInputTrueTypeTest, PromptAndTypedTextSitSideBySideWhereTheLineIsPlaced) {
  // The prompt and the typed text are placed as one text: at a plain x from it, at CENTER
  // centred on the screen, at RIGHT ending at the right edge; the typed text starts where the
  // prompt's measured width ends, on the prompt's line.
  const std::string prompt = "ab:", typed = "xz";
  T::setfont("sans", 16);
  const double whole = T::len(prompt + typed);
  const double promptWidth = T::len(prompt);
  const double lineHeight = T::height();
  ASSERT_GT(promptWidth, 10);
  struct Case {
    const char* what;
    double x, y;
    double left, top;  // where the line's box (gutter included) begins
  };
  const Case cases[] = {
      {"plain", 40.6, 30.2, 40, 30},
      {"LEFT and TOP with offsets", T::LEFT + 7, T::TOP + 11, 7, 11},
      {"CENTER", T::CENTER, T::CENTER, std::floor(192 - whole / 2),
       std::floor(108 - lineHeight / 2)},
      {"RIGHT and BOTTOM", T::RIGHT - 4, T::BOTTOM - 2, std::floor(384 - whole) - 4,
       std::floor(216 - lineHeight) - 2},
  };
  const int gutter = platform::TextField::kGutter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [red, green] = show(c.x, c.y, prompt, typed);
    ASSERT_GE(red.maxx, 0);
    ASSERT_GE(green.maxx, 0);
    EXPECT_EQ(red.mixed, 0);  // nothing drawn over anything else
    // The prompt begins at the line's left edge (after the gutter and the first glyph's
    // bearing), the typed text at the prompt's measured end.
    EXPECT_GE(red.minx, c.left + gutter);
    EXPECT_LE(red.minx, c.left + gutter + 2);
    EXPECT_GT(green.minx, red.maxx);
    EXPECT_GE(green.minx, c.left + std::floor(promptWidth) + gutter);
    EXPECT_LE(green.minx, c.left + std::floor(promptWidth) + gutter + 2);
    EXPECT_LE(green.maxx, c.left + gutter + whole + 1);
    EXPECT_GE(green.maxx, c.left + gutter + whole - 3);
    // Both on one line: the same baseline, inside the line's box.
    EXPECT_NEAR(red.maxy, green.maxy, 1);
    EXPECT_GE(red.miny, c.top + gutter);
    EXPECT_LE(red.maxy, c.top + gutter + lineHeight);
  }
}

TEST(TextInputBeforeInit, NothingCanBeTyped) {
  testsupport::resetTextModule();
  I::resetKeys();
  I::keybuffer.clear();
  platform::KeyboardEvent down(platform::EventType::KEY_DOWN);
  down.keyCode = 65;
  down.charCode = 'a';
  I::handlekeydown(down);
  EXPECT_EQ(I::keybuffer, "");
  I::resetKeys();
}

}  // namespace
