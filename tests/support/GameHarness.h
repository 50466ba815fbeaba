#pragma once

// A game on a headless logical screen of 384 by 216 pixels, with recording stand-ins for the
// sound effects and for the end of the process. Module state the game touches is reset before
// each test and the stand-ins are put back after it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"

class GameHarness : public ::testing::Test {
 protected:
  static constexpr int kSeed = 4242;

  void SetUp() override;
  void TearDown() override;

  // Sets the logical screen the game reads at construction.
  static void setscreen(int width, int height);

  // Runs each word through process() with the beep flag on, as typed.
  void type(const std::vector<std::string>& words);
  // Counts of the objects of one kind.
  static int count(const std::string& kind);

  std::unique_ptr<Game> game;
  std::vector<std::string> beeps;  // names passed to the sound stand-in, in order
  std::vector<int> exits;          // statuses passed to the exit stand-in, in order
};
