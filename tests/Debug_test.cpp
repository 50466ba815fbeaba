/*
 * Checks the debug log: a list of at most twenty text lines that log() appends to, test() rewrites
 * at index zero and clearlog() empties, with showtest set by log, test and clearlog. showlog()
 * draws the lines in white with a one-pixel black outline, newest at the top, each older line a
 * line height plus two pixels lower. The fixture fills the screen with grey, so any pixel still
 * reading 0x808080 was not drawn.
 */
#include "lanthorn/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "tests/support/TextFixture.h"

namespace D = lanthorn::Debug;
namespace T = lanthorn::Text;
namespace G = lanthorn::Gfx;

namespace {

class DebugLogTest : public testsupport::TextScreenTest {
 protected:
  void SetUp() override {
    TextScreenTest::SetUp();
    T::setfont("fixture", 1);
    G::backbuffer->fillRect(G::backbuffer->rect(), 0xFF808080);
  }
  // Alpha is masked off so pixels compare by colour alone.
  uint32_t at(int x, int y) const { return G::backbuffer->getPixel32(x, y) & 0xFFFFFF; }
};

TEST_F(DebugLogTest, KeepsTheNewestTwentyLines) {
  // Twenty-one entries with room for twenty drop "1", the oldest.
  for (int i = 1; i <= 21; ++i) D::log(i);
  ASSERT_EQ(D::debuglog.size(), 20u);
  EXPECT_EQ(D::debuglog.front(), "2");
  EXPECT_EQ(D::debuglog.back(), "21");
  EXPECT_TRUE(D::showtest);
  // Values of any type become text: 2.5 as "2.5", true as "true".
  D::log(2.5);
  D::log(true);
  D::log(std::string("text"));
  EXPECT_EQ(D::debuglog[17], "2.5");
  EXPECT_EQ(D::debuglog[18], "true");
  EXPECT_EQ(D::debuglog[19], "text");
}

TEST_F(DebugLogTest, TestReplacesLineZero) {
  D::test("first");
  ASSERT_EQ(D::debuglog.size(), 1u);
  EXPECT_EQ(D::debuglog[0], "first");
  EXPECT_TRUE(D::showtest);
  for (int i = 1; i <= 4; ++i) D::log(i);
  // Only entry zero changes; the later lines keep their places.
  D::test(0.1);
  EXPECT_EQ(D::debuglog, (std::vector<std::string>{"0.1", "1", "2", "3", "4"}));
}

TEST_F(DebugLogTest, ClearLogKeepsTheLogShownWithNothingToDraw) {
  D::log("abc");
  D::clearlog();
  EXPECT_TRUE(D::debuglog.empty());
  EXPECT_TRUE(D::showtest);
  D::showlog();
  EXPECT_EQ(at(3, 3), 0x808080u);
}

TEST_F(DebugLogTest, HiddenLogDrawsNothing) {
  D::debuglog = {"abc"};
  D::showtest = false;
  D::showlog();
  EXPECT_EQ(at(3, 3), 0x808080u);
}

TEST_F(DebugLogTest, LinesAreWhiteOnABlackOutlineNewestAtTheTop) {
  D::log("a");    // oldest: lowest
  D::log("ab");   // middle
  D::log("abc");  // newest: at y = 2
  D::showlog();
  // The line height is 10, so the lines sit at y = 2, 14 and 26.
  struct Line {
    int y;
    int width;
  } lines[] = {{2, 24}, {14, 16}, {26, 8}};
  for (const Line& l : lines) {
    // x1 and y1 are the last inked pixel: a 10-high line starting at y0 ends at y0 + 9.
    const int x0 = 2, x1 = 2 + l.width - 1, y0 = l.y, y1 = l.y + 9;
    EXPECT_EQ(at(x0, y0), 0xFFFFFFu) << l.y;
    EXPECT_EQ(at(x1, y1), 0xFFFFFFu) << l.y;
    // One pixel of black all round, the corners included.
    for (auto [x, y] : {std::pair{x0 - 1, y0 - 1},
                        {x1 + 1, y0 - 1},
                        {x0 - 1, y1 + 1},
                        {x1 + 1, y1 + 1},
                        {x0 - 1, y0 + 4},
                        {x1 + 1, y0 + 4}}) {
      EXPECT_EQ(at(x, y), 0u) << l.y << ": " << x << "," << y;
    }
    // Two pixels past the ink lies beyond the outline, on the grey.
    EXPECT_EQ(at(x1 + 2, y0 + 4), 0x808080u) << l.y;
  }
  EXPECT_EQ(at(0, 0), 0x808080u);
  // Line one ends at row 11 with its outline at 12; line two starts at 14 with its outline at 13.
  EXPECT_EQ(at(5, 13), 0u);  // between two lines: both outlines
}

TEST_F(DebugLogTest, OlderLinesMoveDownByTheDrawnLineHeight) {
  T::changesize(2);  // 20 high: the lines at y = 2 and 24
  D::log("a");
  D::log("b");
  D::showlog();
  EXPECT_EQ(at(2, 2), 0xFFFFFFu);
  EXPECT_EQ(at(2, 24), 0xFFFFFFu);
  // The first line, 20 high, ends at row 21; rows 22 and 23 are the two touching outlines.
  EXPECT_EQ(at(2, 22), 0u);
  EXPECT_EQ(at(2, 23), 0u);
}

TEST_F(DebugLogTest, LinePlacesAreTruncatedNotRoundedFirst) {
  // At size 0.94 a line is 9.399999999999999 high, so the oldest of six lines sits at
  // (11.399999999999999 * 5 + 2) = 58.99999999999999: row 58, not 59.
  T::changesize(0.94);
  for (int i = 0; i < 6; ++i) D::log("a");
  D::showlog();
  // Row 58 is ink and row 57 its outline, showing the place was truncated.
  EXPECT_EQ(at(4, 58), 0xFFFFFFu);
  EXPECT_EQ(at(4, 57), 0u);
}

}  // namespace
