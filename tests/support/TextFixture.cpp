#include "tests/support/TextFixture.h"

#include "lanthorn/Debug.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Text.h"
#include "lanthorn/bitmapFont/BitmapFont.h"

namespace testsupport {

namespace T = lanthorn::Text;

void resetTextModule() {
  T::fontfile.clear();
  T::fontfileindex.clear();
  T::typeface.clear();
  T::typefaceindex.clear();
  T::currentfont = "null";
  T::currentsize = -1;
  T::currentindex = -1;
  T::textalign = T::LEFT;
  T::textrotate = 0;
  T::textrotatexpivot = 0;
  T::textrotateypivot = 0;
  T::tempxpivot = 0;
  T::tempypivot = 0;
  T::t1 = T::t2 = T::t3 = 0;
  T::fontmatrix.identity();
  T::cachedtext.clear();
  T::cachedtextindex.clear();
  T::cachedtextused.clear();
  T::cacheclock = 0;
  T::cacheindex = 0;
  T::cachelabel.clear();
  T::drawto = nullptr;
  T::inputmaxlength = 0;
  T::inputtext.clear();
  T::lastentry.clear();
  T::input_show = 0;
  T::input_text.clear();
  T::input_response.clear();
  T::input_textxp = T::input_textyp = T::input_responsexp = T::input_responseyp = 0;
  T::input_textcol = T::input_responsecol = 0;
  T::input_cursorglow = 0;
  T::input_font.clear();
  T::input_textsize = 0;
  T::objectcount = nullptr;
  lanthorn::Debug::debuglog.clear();
  lanthorn::Debug::showtest = false;
  lanthorn::bitmapFont::BitmapFont::clearFonts();
}

namespace {

std::string fixtureDescription(const std::string& face) {
  std::string chars;
  const std::string letters = "abcde?_";
  for (size_t i = 0; i < letters.size(); ++i) {
    chars += "<char id=\"" + std::to_string(int(letters[i])) + "\" x=\"" + std::to_string(8 * i) +
             "\" y=\"0\" width=\"8\" height=\"10\" xoffset=\"0\" yoffset=\"0\" xadvance=\"8\" "
             "page=\"0\" chnl=\"15\"/>\n";
  }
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
  page.fillRect({0, 0, 56, 10}, 0xFFFFFFFF);
  a.addPng(folder + "_0.png", page);
}

void TextScreenTest::SetUp() {
  resetTextModule();
  namespace G = lanthorn::Gfx;
  G::screenwidth = 384;
  G::screenheight = 216;
  G::screenwidthmid = 192;
  G::screenheightmid = 108;
  G::backbuffer = std::make_shared<platform::BitmapData>(384, 216, false, 0xFF000000);
  G::drawto = G::backbuffer;
  G::drawingtoscreen = true;
  G::clearscreeneachframe = true;
  G::skiprender = false;
  addFixtureFont(assets, "fixture");
  assets.addLink("data/fonts/sans/sans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  assets.addLink("data/fonts/serif/serif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  assets.load();
  T::init(nullptr);
}

void TextScreenTest::TearDown() {
  resetTextModule();
  lanthorn::Gfx::backbuffer = nullptr;
  lanthorn::Gfx::drawto = nullptr;
}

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
