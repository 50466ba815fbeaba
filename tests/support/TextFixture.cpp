/*
 * Builds the text tests' fixture: it generates an XML font description and a matching page picture
 * for a small bitmap font, stores both with links to two system TrueType files in a temporary
 * catalogue, then loads that catalogue before initialising the text module on a 384x216 logical
 * screen. TearDown resets the module and clears the global draw targets. columnsOf and rowsOf scan
 * the backbuffer for one opaque colour.
 */
#include "tests/support/TextFixture.h"

#include "lanthorn/Debug.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "lanthorn/bitmapFont/BitmapFont.h"
#include "tests/support/LogicalScreen.h"

namespace testsupport {

namespace T = lanthorn::Text;

namespace {

std::string fixtureDescription(const std::string& face) {
  std::string chars;
  const std::string letters = "abcde?_";
  for (size_t i = 0; i < letters.size(); ++i) {
    // Glyph i sits at x = 8*i on the page with its character code as id, so '?' (index 5) starts
    // at x 40 and '_' at 48.
    chars += "<char id=\"" + std::to_string(int(letters[i])) + "\" x=\"" + std::to_string(8 * i) +
             "\" y=\"0\" width=\"8\" height=\"10\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" "
             "page=\"0\" chnl=\"15\"/>\n";
  }
  // The blank follows at x 56 with zero size, so only advance 8 comes from it.
  chars +=
      "<char id=\"32\" x=\"56\" y=\"0\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" "
      "xadvance=\"8\" page=\"0\" chnl=\"15\"/>\n";
  return "<?xml version=\"1.0\"?>\n<font>\n<info face=\"" + face +
         "\" size=\"10\" bold=\"0\" italic=\"0\"/>\n"
         "<common lineHeight=\"10\" base=\"8\" scaleW=\"64\" scaleH=\"16\" pages=\"1\"/>\n"
         "<pages><page id=\"0\" file=\"" +
         face + "_0.png\"/></pages>\n<chars count=\"8\">\n" + chars + "</chars>\n</font>\n";
}

}  // namespace

void TextScreenTest::addFixtureFont(TempAssets& a, const std::string& name) {
  const std::string folder = "data/fonts/" + name + "/" + name;
  a.addText(folder + ".fnt", fixtureDescription(name));
  // White glyph blocks on black; the whitening makes the black transparent.
  platform::BitmapData page(64, 16, true, 0xFF000000);
  // 56 = seven glyphs of 8 columns, 10 rows high; the rest of the page stays black.
  page.fillRect({0, 0, 56, 10}, 0xFFFFFFFF);
  a.addPng(folder + "_0.png", page);
}

void TextScreenTest::SetUp() {
  resetTextModule();
  useLogicalScreen(384, 216);
  addFixtureFont(assets, "fixture");
  assets.addLink("data/fonts/sans/sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  assets.addLink("data/fonts/serif/serif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  assets.load();
  T::init(nullptr);
}

void TextScreenTest::TearDown() {
  resetTextModule();
  // Nulled so nothing after this test reaches this test's screen through the globals.
  lanthorn::Gfx::backbuffer = nullptr;
  lanthorn::Gfx::drawto = nullptr;
}

// Colour is given as 0xRRGGBB and matched with full alpha; count sums pixels, so a 40x10 block
// yields count 400 with first..last spanning 40 columns.
TextScreenTest::Span TextScreenTest::columnsOf(uint32_t colour, int y0, int y1) const {
  Span s;
  const auto& b = *lanthorn::Gfx::backbuffer;
  for (int x = 0; x < b.width(); ++x) {
    for (int y = y0; y <= y1; ++y) {
      if (b.getPixel32(x, y) == (0xFF000000u | colour)) {
        if (s.first < 0) s.first = x;
        s.last = x;
        ++s.count;
      }
    }
  }
  return s;
}

TextScreenTest::Span TextScreenTest::rowsOf(uint32_t colour) const {
  Span s;
  const auto& b = *lanthorn::Gfx::backbuffer;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.getPixel32(x, y) == (0xFF000000u | colour)) {
        if (s.first < 0) s.first = y;
        s.last = y;
        ++s.count;
      }
    }
  }
  return s;
}

}  // namespace testsupport
