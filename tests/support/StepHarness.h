#pragma once

// The game with the library's screen, the font "default" of the build and the keyboard, stepped
// the way the frame loop steps it, on a headless 384x216 screen with a seeded generator; with
// helpers that read the picture that reaches the library's screen.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/GameHarness.h"

class StepHarness : public GameHarness {
 protected:
  static constexpr int kWidth = 384;
  static constexpr int kHeight = 216;
  static constexpr uint32_t kOpaque = 0xFF000000;
  static constexpr uint32_t kOverlay = 0xCCCCCC;

  void SetUp() override;
  void TearDown() override;

  static void keydown(int keyCode, int charCode);
  static void keyup(int keyCode);

  // Types the word and presses Enter before the next step; the step after that releases Enter.
  void enter(const std::string& word);

  // One step of the frame loop; a rendered step clears the screen first and draws the input
  // line after the scene.
  void step(bool rendered = true);
  void steps(int n, bool rendered = false);
  // One rendered step without the input line, so that nothing but the game's own drawing
  // reaches the screen.
  void frame();

  // The library's screen, without alpha.
  static uint32_t pixel(int x, int y);

  // Where the text, drawn at size 1 with the anchor LEFT in the colour, would put its pixels on
  // a black screen. The screen is cleared by the reference drawing.
  static std::set<std::pair<int, int>> textpixels(double x, double y, const std::string& text,
                                                  uint32_t colour = kOverlay);

  // The screen's pixels as they are now.
  static std::vector<uint32_t> snapshot();

  // True when every lit pixel of the text shows the overlay colour in the snapshot.
  static bool shows(const std::vector<uint32_t>& shot, const std::set<std::pair<int, int>>& lit,
                    uint32_t colour = kOverlay);

  bool enterdown = false;
};
