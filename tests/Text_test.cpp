#include "lanthorn/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lanthorn/Gfx.h"
#include "lanthorn/util/Fontclass.h"
#include "lanthorn/util/Fontfile.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/TextField.h"
#include "tests/support/TextFixture.h"

namespace T = lanthorn::Text;
namespace G = lanthorn::Gfx;

namespace {

constexpr uint32_t kRed = 0xFF0000;

class TextTest : public testsupport::TextScreenTest {
 protected:
  void clear() { G::backbuffer->fillRect(G::backbuffer->rect(), 0xFF000000); }
};

// ---------------------------------------------------------------------------------------------
// Fonts and typefaces
// ---------------------------------------------------------------------------------------------

TEST_F(TextTest, FirstSelectionLoadsTheBitmapFontWithOneTypefaceForEverySize) {
  T::setfont("fixture", 2);
  EXPECT_EQ(T::currentfont, "fixture");
  EXPECT_EQ(T::currentsize, 2);
  EXPECT_EQ(T::currentindex, 0);
  ASSERT_EQ(T::fontfile.size(), 1u);
  EXPECT_EQ(T::fontfile[0]->type, "bitmap");
  EXPECT_EQ(T::fontfile[0]->typename_, "fixture");
  ASSERT_EQ(T::typeface.size(), 1u);
  EXPECT_EQ(T::typefaceindex.count("fixture_1"), 1u);
  EXPECT_EQ(T::typeface[0]->height, 10);
  EXPECT_EQ(T::typeface[0]->size, 1);
  ASSERT_TRUE(T::typeface[0]->tfbitmap);
  EXPECT_EQ(T::typeface[0]->tfbitmap->width(), 384);
  EXPECT_EQ(T::typeface[0]->tfbitmap->height(), 216);

  // Size changes touch nothing else; leaving the size out means 1.
  T::setfont("fixture");
  EXPECT_EQ(T::currentsize, 1);
  T::changesize(1.5);
  EXPECT_EQ(T::currentsize, 1.5);
  EXPECT_EQ(T::typeface.size(), 1u);
  EXPECT_EQ(T::fontfile.size(), 1u);
  EXPECT_EQ(T::currentindex, 0);
}

TEST_F(TextTest, TypefaceKeysWriteTheSizeAsText) {
  EXPECT_EQ(T::typefacekey("default", 1), "default_1");
  EXPECT_EQ(T::typefacekey("default", 2), "default_2");
  EXPECT_EQ(T::typefacekey("default", 1.5), "default_1.5");
  EXPECT_EQ(T::typefacekey("default", 0.1), "default_0.1");
}

TEST_F(TextTest, MissingFontRaisesTheExactTextAndLeavesTheSelection) {
  T::setfont("fixture", 2);
  try {
    T::setfont("nosuchfont", 3);
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(),
                 "ERROR: Cannot set font to \"nosuchfont\", no TTF or Bitmap Font found.");
  }
  EXPECT_EQ(T::currentfont, "fixture");
  EXPECT_EQ(T::currentsize, 2);
  EXPECT_EQ(T::currentindex, 0);
  EXPECT_EQ(T::fontfile.size(), 1u);
  EXPECT_EQ(T::fontfileindex.count("nosuchfont"), 0u);
}

TEST_F(TextTest, PageWhiteningMakesEveryNonBlackPixelOpaqueWhite) {
  testsupport::TempAssets own;
  const std::string folder = "data/fonts/white/white";
  platform::BitmapData page(8, 1, true, 0);
  const uint32_t pixels[] = {0xFF000000,  // opaque black
                             0x00000000,  // transparent black
                             0xFF808080,  // opaque grey
                             0x80FFFFFF,  // half-transparent white
                             0x00FF0000,  // transparent red
                             0x80000000,  // half-transparent black
                             0xFF000001,  // almost black
                             0xFFFFFFFF};
  for (int x = 0; x < 8; ++x) page.setPixel32(x, 0, pixels[x]);
  own.addPng(folder + "_0.png", page);
  own.addText(folder + ".fnt",
              "<font><info face=\"white\" size=\"1\" bold=\"0\" italic=\"0\"/>"
              "<common lineHeight=\"1\"/><chars><char id=\"97\" x=\"0\" y=\"0\" width=\"8\" "
              "height=\"1\" xadvance=\"8\"/></chars></font>");
  own.load();
  lanthorn::util::Fontfile ff("white");
  ASSERT_TRUE(ff.fontimage);
  const uint32_t expected[] = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(ff.fontimage->getPixel32(x, 0), expected[x]) << "pixel " << x;
  }
  // The page itself is left as it was.
  auto original = platform::Assets::getBitmapData(folder + "_0.png");
  EXPECT_EQ(original->getPixel32(2, 0), 0xFF808080u);
}

TEST_F(TextTest, DescriptionWithoutItsPageNamesTheMissingFile) {
  testsupport::TempAssets own;
  own.addText("data/fonts/nopage/nopage.fnt",
              "<font><info face=\"nopage\" size=\"1\" bold=\"0\" italic=\"0\"/>"
              "<common lineHeight=\"1\"/><chars/></font>");
  own.load();
  try {
    T::setfont("nopage", 2);
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("ERROR: ", 0), 0u) << text;
    EXPECT_NE(text.find("data/fonts/nopage/nopage_0.png"), std::string::npos) << text;
  }
  EXPECT_EQ(T::currentfont, "null");
  EXPECT_TRUE(T::fontfile.empty());
}

TEST_F(TextTest, DescriptionBesideATrueTypeFileWinsAndTheTrueTypeFileIsNotRead) {
  testsupport::TempAssets own;
  addFixtureFont(own, "both");
  // A ".ttf" that is not a font at all: reading it would fail.
  own.addText("data/fonts/both/both.ttf", "not a font");
  own.load();
  T::setfont("both", 1);
  EXPECT_EQ(T::fontfile[0]->type, "bitmap");
  EXPECT_FALSE(T::fontfile[0]->font);
}

TEST_F(TextTest, TrueTypeTypefacesComeOnePerSizeInTheOrderOfTheSelection) {
  // First selection at 12: addfont's changesize sets 12 while no font is current.
  T::setfont("sans", 12);
  EXPECT_EQ(T::currentfont, "sans");
  EXPECT_EQ(T::currentsize, 12);
  ASSERT_EQ(T::typeface.size(), 1u);
  EXPECT_EQ(T::typefaceindex.at("sans_12"), 0);
  EXPECT_EQ(T::currentindex, 0);
  EXPECT_EQ(T::fontfile[0]->type, "ttf");
  EXPECT_EQ(T::fontfile[0]->typename_, "DejaVu Sans");
  EXPECT_EQ(T::fontfile[0]->filename, "data/fonts/sans/sans.ttf");
  EXPECT_EQ(T::typeface[0]->height, 0);
  EXPECT_EQ(T::typeface[0]->tf_ttf->defaultTextFormat().font, "DejaVu Sans");
  EXPECT_EQ(T::typeface[0]->tf_ttf->defaultTextFormat().size, 12);
  EXPECT_EQ(T::typeface[0]->tf_ttf->width(), 384);
  EXPECT_EQ(T::typeface[0]->tf_ttf->height(), 216);

  // A font not yet loaded at 20: addfont's changesize makes sans at 20 first, then serif at 20.
  T::setfont("serif", 20);
  ASSERT_EQ(T::typeface.size(), 3u);
  EXPECT_EQ(T::typefaceindex.at("sans_20"), 1);
  EXPECT_EQ(T::typefaceindex.at("serif_20"), 2);
  EXPECT_EQ(T::currentindex, 2);

  // A registered font at another size: first its typeface for the size current at that moment
  // (made when missing), then the new size's: two typefaces come into being.
  T::changesize(14);
  EXPECT_EQ(T::typefaceindex.at("serif_14"), 3);
  T::setfont("sans", 30);
  EXPECT_EQ(T::typefaceindex.at("sans_14"), 4);
  EXPECT_EQ(T::typefaceindex.at("sans_30"), 5);
  EXPECT_EQ(T::currentindex, 5);
  EXPECT_EQ(T::typeface.size(), 6u);
  // Even when the new size has its typeface, the one for the size current before is made.
  T::setfont("serif", 20);
  EXPECT_EQ(T::typefaceindex.at("serif_30"), 6);
  EXPECT_EQ(T::currentindex, 2);
  // The same font at another size: only that size's typeface.
  T::setfont("serif", 12);
  EXPECT_EQ(T::typefaceindex.at("serif_12"), 7);
  EXPECT_EQ(T::currentindex, 7);
  EXPECT_EQ(T::typeface.size(), 8u);

  // The size is whole points: 12.7 makes a 12-point field under the key serif_12.7.
  T::changesize(12.7);
  EXPECT_EQ(T::typeface.back()->tf_ttf->defaultTextFormat().size, 12);
  EXPECT_EQ(T::typefaceindex.count("serif_12.7"), 1u);

  // changesize with the current size does nothing, even with no typeface for it.
  const size_t before = T::typeface.size();
  T::currentsize = 30;
  T::changesize(30);
  EXPECT_EQ(T::typeface.size(), before);
}

TEST_F(TextTest, InitPointsTextAtTheBackBufferAndOpensTheInputLine) {
  testsupport::resetTextModule();
  EXPECT_EQ(T::inputmaxlength, 0);
  T::input_cursorglow = 17;
  T::init(nullptr);
  EXPECT_EQ(T::drawto, G::backbuffer);
  EXPECT_EQ(T::inputmaxlength, 40);
  EXPECT_EQ(T::input_cursorglow, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing and measuring
// ---------------------------------------------------------------------------------------------

struct PlaceCase {
  const char* what;
  double x;
  int anchor;
  int first;  // first and last screen column of the drawn text
  int last;
};

TEST_F(TextTest, DisplayPlacesTextByCodeOffsetAndAnchor) {
  // "abcde" is 40 wide at size 1, so 80 at size 2.
  const PlaceCase cases[] = {
      {"CENTER+10", T::CENTER + 10, T::LEFT, 162, 241},
      {"RIGHT-5", T::RIGHT - 5, T::LEFT, 299, 378},
      {"LEFT+5", T::LEFT + 5, T::LEFT, 5, 84},
      {"plain 10.7", 10.7, T::LEFT, 10, 89},
      {"anchor CENTER at 100", 100, T::CENTER, 60, 139},
      {"anchor RIGHT at 100", 100, T::RIGHT, 20, 99},
      {"CENTER with anchor CENTER", T::CENTER, T::CENTER, 112, 191},
      {"-5000 is LEFT+5000", -5000, T::LEFT, -1, -1},
  };
  T::setfont("fixture", 2);
  for (const PlaceCase& c : cases) {
    clear();
    T::align(c.anchor);
    T::display(c.x, 50, "abcde", kRed);
    const Span s = columnsOf(kRed);
    EXPECT_EQ(s.first, c.first) << c.what;
    EXPECT_EQ(s.last, c.last) << c.what;
  }
  T::align(T::LEFT);
  EXPECT_EQ(T::cachealignx(-5000, 0), 5000);
  // Halfway between two codes counts as RIGHT (or BOTTOM) plus the offset.
  EXPECT_EQ(T::cachealignx(-12500, 0), 304 + 7500);
  EXPECT_EQ(T::cachealignx(-17500, 0), 304 + 2500);
  EXPECT_EQ(T::t3, 2500);
}

TEST_F(TextTest, DistancesAreThoseOfTheLastCodedCoordinateInTheOrderOfPlacing) {
  // The place first, then the anchor inside the text, then the top edge.
  struct Case {
    const char* what;
    double x, y;
    int anchor;
    double t1, t2, t3;
  };
  const Case cases[] = {
      {"bitmap, plain y: the anchor's", T::CENTER + 10, 50, T::LEFT, 5000, 0, 10000},
      {"bitmap, anchor CENTER", T::RIGHT - 5, 50, T::CENTER, 0, -5000, 5000},
      {"bitmap, coded y", T::CENTER + 10, T::TOP + 3, T::LEFT, 5003, 3, 10003},
  };
  T::setfont("fixture", 2);
  for (const Case& c : cases) {
    T::align(c.anchor);
    T::display(c.x, c.y, "abcde", kRed);
    EXPECT_EQ(T::t1, c.t1) << c.what;
    EXPECT_EQ(T::t2, c.t2) << c.what;
    EXPECT_EQ(T::t3, c.t3) << c.what;
  }
  T::setfont("sans", 12);
  for (const Case& c : cases) {
    T::align(c.anchor);
    T::display(c.x, c.y, "abcde", kRed);
    EXPECT_EQ(T::t1, c.t1) << "TrueType " << c.what;
    EXPECT_EQ(T::t2, c.t2) << "TrueType " << c.what;
    EXPECT_EQ(T::t3, c.t3) << "TrueType " << c.what;
  }
}

TEST_F(TextTest, DisplayPlacesTextVerticallyAndAtSizeOne) {
  T::setfont("fixture", 2);
  T::display(0, T::CENTER, "abcde", kRed);  // 20 high: floor(108 - 10)
  EXPECT_EQ(rowsOf(kRed).first, 98);
  EXPECT_EQ(rowsOf(kRed).last, 117);
  clear();
  T::display(0, T::BOTTOM - 1, "abcde", kRed);
  EXPECT_EQ(rowsOf(kRed).last, 214);
  clear();
  T::changesize(1);
  T::display(T::CENTER, 7.9, "abcde", kRed);
  EXPECT_EQ(columnsOf(kRed).first, 172);
  EXPECT_EQ(columnsOf(kRed).last, 211);
  EXPECT_EQ(rowsOf(kRed).first, 7);
  EXPECT_EQ(rowsOf(kRed).last, 16);
}

TEST_F(TextTest, CacheHoldsOnePictureForEachTextFontAndColourWhateverTheSize) {
  T::setfont("fixture", 1);
  T::display(0, 0, "abcde", kRed);
  T::display(0, 0, "abcde", 0x00FF00);
  EXPECT_EQ(T::cachedtext.size(), 2u);
  EXPECT_EQ(T::cachedtextindex.count("abcde_fixture16711680"), 1u);
  EXPECT_EQ(T::cachelabel, "abcde_fixture65280");
  ASSERT_EQ(T::cachedtext[0]->width(), 40);
  ASSERT_EQ(T::cachedtext[0]->height(), 10);
  // The cached picture holds the text in its colour, opaque.
  EXPECT_EQ(T::cachedtext[0]->getPixel32(0, 0), 0xFFFF0000u);

  clear();
  T::changesize(2);
  T::display(0, 0, "abcde", kRed);
  EXPECT_EQ(T::cachedtext.size(), 2u);
  EXPECT_EQ(columnsOf(kRed).last, 79);
  EXPECT_EQ(rowsOf(kRed).last, 19);
}

TEST_F(TextTest, TextsThatMakeNoPictureDrawNothingAndCacheNothing) {
  T::setfont("fixture", 2);
  for (const char* text : {"", "\n", "\n\n", "zzz", "z\nz", "   "}) {
    T::display(10, 10, text, kRed);
  }
  // A text of blanks has width but no glyph pixels: it is cached, and draws nothing.
  EXPECT_EQ(T::cachedtext.size(), 1u);
  EXPECT_EQ(T::cachedtextindex.count("   _fixture16711680"), 1u);
  EXPECT_EQ(columnsOf(kRed).count, 0);
}

TEST_F(TextTest, TwoLineTextIsAsWideAsItsWidestLineAndTwoLinesHigh) {
  T::setfont("fixture", 2);
  T::display(0, 0, "ab\nabcd", kRed);
  ASSERT_EQ(T::cachedtext.size(), 1u);
  EXPECT_EQ(T::cachedtext[0]->width(), 32);
  EXPECT_EQ(T::cachedtext[0]->height(), 20);
  EXPECT_EQ(T::len("ab\nabcd"), 32);
  EXPECT_EQ(T::len("abcde"), 40);  // size 1 widths, whatever the current size
  EXPECT_EQ(T::height(), 20);      // the drawn height
}

TEST_F(TextTest, HeightLeavesTheFieldHoldingQuestionMarks) {
  T::setfont("fixture", 2);
  T::display(0, 0, "ab", kRed);
  EXPECT_EQ(T::currentlen(), 16);
  EXPECT_EQ(T::height(), 20);
  EXPECT_EQ(T::currentlen(), 24);  // "???"
  EXPECT_EQ(T::currentheight(), 20);
}

TEST_F(TextTest, CacheIsBoundedAndAnEvictedTextLooksTheSameWhenDrawnAgain) {
  T::setfont("fixture", 1);
  T::display(3, 4, "ab?", 0x102030);
  const platform::BitmapData first = *G::backbuffer;
  for (int k = 1; k < T::kTextCacheLimit + 40; ++k) {
    T::display(100, 100, "abcde", 0x101010 + k);
  }
  EXPECT_EQ(int(T::cachedtext.size()), T::kTextCacheLimit);
  EXPECT_EQ(int(T::cachedtextindex.size()), T::kTextCacheLimit);
  EXPECT_EQ(T::cachedtextindex.count("ab?_fixture1056816"), 0u);
  // A text drawn recently stays; the oldest went first.
  T::display(100, 100, "abcde", 0x101010 + 50);
  T::display(100, 100, "abcde", 0x101010 + 400);
  EXPECT_EQ(T::cachedtextindex.count("abcde_fixture" + std::to_string(0x101010 + 50)), 1u);
  EXPECT_EQ(T::cachedtextindex.count("abcde_fixture" + std::to_string(0x101010 + 40)), 0u);
  EXPECT_EQ(T::cachedtextindex.count("abcde_fixture" + std::to_string(0x101010 + 41)), 1u);

  clear();
  T::display(3, 4, "ab?", 0x102030);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(G::backbuffer->getPixel32(x, y), first.getPixel32(x, y)) << x << "," << y;
    }
  }
}

TEST_F(TextTest, ClearTextCacheDisposesThePicturesAndResetsTheModes) {
  T::setfont("fixture", 1);
  T::display(0, 0, "ab", kRed);
  auto picture = T::cachedtext[0];
  T::align(T::RIGHT);
  T::rotation(45, 0, 0);
  T::cleartextcache();
  EXPECT_TRUE(picture->disposed());
  EXPECT_TRUE(T::cachedtext.empty());
  EXPECT_TRUE(T::cachedtextindex.empty());
  EXPECT_EQ(T::textalign, T::LEFT);
  EXPECT_EQ(T::textrotate, 0);
  EXPECT_EQ(T::textrotatexpivot, -15000);
  EXPECT_EQ(T::textrotateypivot, -15000);
  EXPECT_EQ(T::reverse("abc"), "cba");
}

TEST_F(TextTest, RotationTurnsTheTextAboutItsCentre) {
  T::setfont("fixture", 1);
  T::rotation(90);
  T::display(100, 100, "abcde", kRed);  // 40x10 about (20, 5): 10 wide, 40 high
  const Span cols = columnsOf(kRed), rows = rowsOf(kRed);
  EXPECT_NEAR(cols.last - cols.first + 1, 10, 1);
  EXPECT_NEAR(rows.last - rows.first + 1, 40, 1);
  EXPECT_NEAR((cols.first + cols.last + 1) / 2.0, 120, 1);
  EXPECT_NEAR((rows.first + rows.last + 1) / 2.0, 105, 1);
  EXPECT_EQ(T::tempxpivot, 20);
  EXPECT_EQ(T::tempypivot, 5);
  // Pivots of 0 keep the centre resolved by the last turned draw.
  clear();
  T::rotation(30, 0, 0);
  T::display(100, 100, "abcde", kRed);
  EXPECT_EQ(T::tempxpivot, 20);
  EXPECT_EQ(T::tempypivot, 5);
}

// The box of every pixel that is not the black of the cleared screen.
struct Ink {
  int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
  bool empty() const { return maxx < 0; }
};

Ink inkOnScreen() {
  Ink ink;
  const auto& b = *G::backbuffer;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (b.getPixel32(x, y) == 0xFF000000u) continue;
      ink.minx = std::min(ink.minx, x);
      ink.miny = std::min(ink.miny, y);
      ink.maxx = std::max(ink.maxx, x);
      ink.maxy = std::max(ink.maxy, y);
    }
  }
  return ink;
}

TEST_F(TextTest, RotatedTextTurnsAboutTheChosenPivotInBothFonts) {
  // The text is drawn at (kX, kY) with the anchor LEFT, once flat and once turned. The pivot is
  // a point of the text: from its left or top edge (LEFT, TOP, or a plain number), its centre
  // (CENTER) or its right or bottom edge (RIGHT, BOTTOM), plus the offset the code carries. A
  // half turn mirrors the flat ink through the pivot; a quarter turn takes (dx, dy) from the
  // pivot to (-dy, dx).
  constexpr int kX = 120, kY = 60;
  enum class Edge { Start, Centre, End };
  struct Case {
    const char* what;
    double angle;
    int xpivot, ypivot;
    Edge xedge;
    int xoffset;
    Edge yedge;
    int yoffset;
  };
  const Case cases[] = {
      {"centre", 180, T::CENTER, T::CENTER, Edge::Centre, 0, Edge::Centre, 0},
      {"left top", 180, T::LEFT, T::TOP, Edge::Start, 0, Edge::Start, 0},
      {"right bottom", 180, T::RIGHT, T::BOTTOM, Edge::End, 0, Edge::End, 0},
      {"left bottom", 180, T::LEFT, T::BOTTOM, Edge::Start, 0, Edge::End, 0},
      {"right top", 180, T::RIGHT, T::TOP, Edge::End, 0, Edge::Start, 0},
      {"plain numbers", 180, 10, 5, Edge::Start, 10, Edge::Start, 5},
      {"codes with offsets", 180, T::CENTER + 4, T::BOTTOM - 3, Edge::Centre, 4, Edge::End, -3},
      {"quarter about left bottom", 90, T::LEFT, T::BOTTOM, Edge::Start, 0, Edge::End, 0},
      {"quarter about right bottom", 90, T::RIGHT, T::BOTTOM, Edge::End, 0, Edge::End, 0},
  };
  struct Font {
    const char* name;
    double size;
    const char* text;
  };
  for (const Font& f : {Font{"fixture", 2, "abcde\nab"}, Font{"sans", 16, "Hiyak"}}) {
    T::setfont(f.name, f.size);
    const bool ttf = std::string(f.name) == "sans";
    // The text's size as drawn: the cached picture for the bitmap font, the field's measure
    // for the TrueType one.
    T::display(0, 0, f.text, kRed);
    const double w = ttf ? T::len(f.text) : T::cachedtext[0]->width() * f.size;
    const double h = ttf ? T::height() : T::cachedtext[0]->height() * f.size;
    auto at = [](Edge e, double size) {
      return e == Edge::Start ? 0.0 : e == Edge::Centre ? std::floor(size / 2) : size;
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ", " + c.what);
      T::rotation(0);
      clear();
      T::display(kX, kY, f.text, kRed);
      const Ink flat = inkOnScreen();
      ASSERT_FALSE(flat.empty());
      T::rotation(c.angle, c.xpivot, c.ypivot);
      clear();
      T::display(kX, kY, f.text, kRed);
      const Ink turned = inkOnScreen();
      const double px = kX + at(c.xedge, w) + c.xoffset;
      const double py = kY + at(c.yedge, h) + c.yoffset;
      // Pixel column i covers [i, i + 1): mirrored through p it covers [2p - i - 1, 2p - i).
      Ink want;
      if (c.angle == 180) {
        want = {int(2 * px) - flat.maxx - 1, int(2 * py) - flat.maxy - 1,
                int(2 * px) - flat.minx - 1, int(2 * py) - flat.miny - 1};
      } else {
        want = {int(px - (flat.maxy + 1 - py)), int(py + (flat.minx - px)),
                int(px - (flat.miny - py)) - 1, int(py + (flat.maxx + 1 - px)) - 1};
      }
      EXPECT_NEAR(turned.minx, want.minx, 1);
      EXPECT_NEAR(turned.maxx, want.maxx, 1);
      EXPECT_NEAR(turned.miny, want.miny, 1);
      EXPECT_NEAR(turned.maxy, want.maxy, 1);
    }
    // A pivot of 0 keeps what the last turned draw resolved, each axis on its own: after the
    // right and bottom edges, (LEFT, 0) turns about the left edge and the bottom edge.
    SCOPED_TRACE(std::string(f.name) + ", kept pivot");
    T::rotation(0);
    clear();
    T::display(kX, kY, f.text, kRed);
    const Ink flat = inkOnScreen();
    T::rotation(180, T::RIGHT, T::BOTTOM);
    T::display(kX, kY, f.text, kRed);
    T::rotation(180, T::LEFT, 0);
    clear();
    T::display(kX, kY, f.text, kRed);
    const Ink turned = inkOnScreen();
    EXPECT_NEAR(turned.minx, 2 * kX - flat.maxx - 1, 1);
    EXPECT_NEAR(turned.maxy, int(2 * (kY + h)) - flat.miny - 1, 1);
    T::rotation(0);
  }
}

TEST_F(TextTest, DrawingSkipTestDrawsNothing) {
  T::setfont("fixture", 1);
  G::clearscreeneachframe = false;
  G::skiprender = true;
  G::drawingtoscreen = true;
  T::display(0, 0, "abc", kRed);
  EXPECT_TRUE(T::cachedtext.empty());
  T::setfont("sans", 12);
  T::display(0, 0, "abc", kRed);
  G::clearscreeneachframe = true;
  EXPECT_EQ(columnsOf(kRed).count, 0);
}

TEST_F(TextTest, TrueTypeTextIsDrawnFromItsFieldEveryTime) {
  T::setfont("sans", 16);
  T::display(10, 20, "Hello", 0xFFFFFF);
  EXPECT_TRUE(T::cachedtext.empty());
  const Span cols = columnsOf(0xFFFFFF), rows = rowsOf(0xFFFFFF);
  ASSERT_GT(cols.count, 0);
  const double w = T::len("Hello");
  EXPECT_GT(w, 30);
  EXPECT_GE(cols.first, 10);
  EXPECT_LE(cols.last, 10 + platform::TextField::kGutter + int(w) + 1);
  EXPECT_GE(rows.first, 20);
  EXPECT_GT(T::height(), 10);
  EXPECT_EQ(T::currentlen(), w);  // height() put the text back
  // The offset of a code keeps its fraction for TrueType text.
  EXPECT_EQ(T::alignx(T::CENTER + 0.5) - std::floor(T::alignx(T::CENTER + 0.5)), 0.5);
  // A TrueType text is not scaled by the size: size 16 draws the same at any currentsize.
  EXPECT_EQ(T::typeface[size_t(T::currentindex)]->tf_ttf->textColor(), 0xFFFFFFu);
}

}  // namespace
