// Inputs the fuzzers of fuzz/ found faults with, kept so the faults stay fixed. The sanitizer
// build of the tests turns any return of the undefined behaviour into a failure; the checks
// below pin the defined results.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/BitmapTextField.h"
#include "platform/Error.h"
#include "platform/Xml.h"

using lanthorn::bitmapFont::BitmapFont;
using lanthorn::bitmapFont::BitmapFontPtr;

namespace {

class FuzzFoundFont : public ::testing::Test {
 protected:
  void SetUp() override { BitmapFont::clearFonts(); }
  void TearDown() override { BitmapFont::clearFonts(); }

  static BitmapFontPtr load(const std::string& chars) {
    const platform::XmlDocument description(
        R"(<font><info face="f" size="8" bold="0" italic="0"/><common lineHeight="8"/><chars>)" +
        chars + "</chars></font>");
    auto atlas = std::make_shared<platform::BitmapData>(64, 32, true, 0xFFFFFFFF);
    return BitmapFont::fromAngelCode(atlas, description);
  }
};

}  // namespace

// A glyph's height plus its y offset past the 32-bit range raises the line height to the
// largest integer instead of overflowing.
TEST_F(FuzzFoundFont, LineHeightOfAHugeGlyphIsClamped) {
  const auto font =
      load(R"(<char id="65" x="0" y="0" width="4" height="2147483647" yoffset="1"/>)");
  EXPECT_EQ(font->lineHeight, INT_MAX);
}

// An area that starts left of or above the atlas moves its offsets by the clipped amount;
// near the 32-bit limits the offsets stop at the limit.
TEST_F(FuzzFoundFont, ClippedAreaOffsetsAreClamped) {
  const auto font = load(
      R"(<char id="65" x="-5" y="-3" width="9" height="9" xoffset="2147483647" yoffset="2147483646"/>)"
      R"(<char id="66" x="-5" y="0" width="9" height="9" xoffset="7"/>)");
  ASSERT_NE(font->glyph(65), nullptr);
  EXPECT_EQ(font->glyph(65)->xoffset, INT_MAX);
  EXPECT_EQ(font->glyph(65)->yoffset, INT_MAX);
  EXPECT_EQ(font->glyph(66)->xoffset, 12);
  EXPECT_EQ(font->glyph(66)->rect.width, 4);
}
