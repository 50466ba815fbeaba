/*
 * A test fixture that steps the game the way the frame loop does. SetUp resets text, loads the
 * build's manifest, runs the base setup and then installs a fresh black backbuffer and the
 * "default" font. step updates input, clears the screen, updates the game and draws the input
 * line. enter leaves Enter held for exactly one step. textpixels draws a reference text on a
 * cleared screen, snapshot copies the screen, and shows checks that the reference pixels appear in
 * the copy.
 */
#include "tests/support/StepHarness.h"

#include <cctype>
#include <memory>

#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"
#include "platform/Events.h"
#include "tests/support/TextFixture.h"

namespace Gfx = lanthorn::Gfx;
namespace Text = lanthorn::Text;
namespace Input = lanthorn::Input;

void StepHarness::SetUp() {
  testsupport::resetTextModule();
  // The manifest must be loaded before GameHarness::SetUp and before the font "default" is chosen
  // below.
  platform::Assets::initializeFrom(QUORLEN_BINARY_DIR "/manifest");
  GameHarness::SetUp();
  Gfx::backbuffer = std::make_shared<platform::BitmapData>(kWidth, kHeight, false, kOpaque);
  Gfx::drawtoscreen();
  Gfx::clearscreeneachframe = true;
  Gfx::skiprender = false;
  Text::init(nullptr);
  Text::setfont("default", 2);
  Input::resetKeys();
  Input::keybuffer.clear();
  Input::enteredlines.clear();
}

void StepHarness::TearDown() {
  Input::resetKeys();
  Input::keybuffer.clear();
  Input::enteredlines.clear();
  GameHarness::TearDown();
  testsupport::resetTextModule();
  Gfx::backbuffer = nullptr;
  Gfx::drawto = nullptr;
  platform::Assets::clearCache();
}

void StepHarness::keydown(int keyCode, int charCode) {
  platform::KeyboardEvent down(platform::EventType::KEY_DOWN);
  down.keyCode = keyCode;
  down.charCode = charCode;
  Input::handlekeydown(down);
}

void StepHarness::keyup(int keyCode) {
  platform::KeyboardEvent up(platform::EventType::KEY_UP);
  up.keyCode = keyCode;
  Input::handlekeyup(up);
}

void StepHarness::enter(const std::string& word) {
  for (char c : word) {
    // The key code is the upper-case letter and the char code the typed character, so 'a' gives 65
    // and 97.
    const int code = std::toupper(static_cast<unsigned char>(c));
    keydown(code, c);
    keyup(code);
  }
  // Enter is 13 for both codes; it stays down through the next step so the game sees it during
  // update.
  keydown(13, 13);
  enterdown = true;
}

void StepHarness::step(bool rendered) {
  Input::update();
  // skiprender is on only during an unrendered update and is switched off again afterwards, so
  // later drawing by the test is not skipped.
  Gfx::skiprender = !rendered;
  if (rendered) Gfx::clearscreen();
  game->update();
  if (rendered) Text::drawstringinput();
  Gfx::skiprender = false;
  // An Enter pressed by enter is released here, after the step that saw it.
  if (enterdown) {
    keyup(13);
    enterdown = false;
  }
}

void StepHarness::steps(int n, bool rendered) {
  for (int i = 0; i < n; i++) step(rendered);
}

void StepHarness::frame() {
  Input::update();
  Gfx::skiprender = false;
  Gfx::clearscreen();
  game->update();
}

uint32_t StepHarness::pixel(int x, int y) {
  // The mask drops alpha so the result compares directly with colours such as kOverlay.
  return Gfx::backbuffer->getPixel32(x, y) & 0xFFFFFF;
}

std::set<std::pair<int, int>> StepHarness::textpixels(double x, double y, const std::string& text,
                                                      uint32_t colour) {
  Gfx::drawtoscreen();
  Gfx::clearscreen();
  Text::changesize(1);
  Text::align(Text::LEFT);
  Text::display(x, y, text, static_cast<int>(colour));
  // Puts back the size and anchor used by the game's steps.
  Text::align(Text::CENTER);
  Text::changesize(2);
  std::set<std::pair<int, int>> lit;
  for (int j = 0; j < kHeight; j++) {
    for (int i = 0; i < kWidth; i++) {
      if (pixel(i, j) == colour) lit.insert({i, j});
    }
  }
  return lit;
}

std::vector<uint32_t> StepHarness::snapshot() {
  std::vector<uint32_t> s;
  for (int j = 0; j < kHeight; j++) {
    for (int i = 0; i < kWidth; i++) s.push_back(pixel(i, j));
  }
  return s;
}

bool StepHarness::shows(const std::vector<uint32_t>& shot, const std::set<std::pair<int, int>>& lit,
                        uint32_t colour) {
  // An empty set gives false, so text that lit no pixel never counts as shown.
  if (lit.empty()) return false;
  for (const auto& [i, j] : lit) {
    // Row-major like snapshot: pixel (3, 1) sits at 1 * 384 + 3 = 387.
    if (shot[std::size_t(j * kWidth + i)] != colour) return false;
  }
  return true;
}
