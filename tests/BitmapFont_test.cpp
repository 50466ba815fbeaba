/*
 * Tests the bitmap font in four areas: its registry of fonts by name, the glyph frames cut from an
 * atlas page, and the three builders. One builder reads a BMFont description in XML, one finds
 * boxes on a key colour, and one cuts a monospace grid. The built-in font and the "default" font
 * in the assets are checked too. The registry is static, so the fixture clears it around each
 * test, and looping cases clear it again per case. Error texts are compared word for word with the
 * message that was raised.
 */
#include "lanthorn/bitmapFont/BitmapFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Xml.h"
#include "tests/support/FontFixture.h"
#include "tests/support/Raised.h"

using lanthorn::bitmapFont::BitmapFont;
using lanthorn::bitmapFont::BitmapFontPtr;
using lanthorn::bitmapFont::BitmapGlyphFrame;
using platform::BitmapData;
using platform::BitmapDataPtr;
using platform::Rectangle;
using platform::XmlDocument;

namespace {

class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override { BitmapFont::clearFonts(); }
  void TearDown() override { BitmapFont::clearFonts(); }
};

// A blank transparent page, 32x16 unless told otherwise; every frame used with the default size
// fits inside it.
BitmapDataPtr atlas(int w = 32, int h = 16) {
  return std::make_shared<BitmapData>(w, h, true, 0);
}

// A description with the given info attributes, common attributes and char elements.
std::string description(const std::string& info, const std::string& common,
                        const std::string& chars) {
  // info and common are self-closing and chars wraps the char elements; the error cases build
  // broken variants from this shape.
  return "<font><info " + info + "/><common " + common + "/><chars>" + chars + "</chars></font>";
}

// Every attribute that info must carry; the error cases drop them one at a time.
const std::string kInfo = R"(face="t" size="8" bold="0" italic="0")";
const std::string kCommon = R"(lineHeight="10")";

// Every description here shares a blank page, so only frames and metrics are under test, not
// pixels.
BitmapFontPtr fromText(const std::string& text) {
  return BitmapFont::fromAngelCode(atlas(), XmlDocument(text));
}

}  // namespace

// --- registry and frames ---

TEST_F(BitmapFontTest, FirstFontOfANameStaysRegistered) {
  // create registers the font only when the name is free: the second font is made and returned,
  // but the registry keeps the first, and store follows the same rule.
  const BitmapFontPtr first = BitmapFont::create("same", atlas());
  const BitmapFontPtr second = BitmapFont::create("same", atlas());
  EXPECT_NE(first, second);
  EXPECT_EQ(BitmapFont::get("same"), first);
  BitmapFont::store("same", second);
  EXPECT_EQ(BitmapFont::get("same"), first);
  BitmapFont::store("other", second);
  EXPECT_EQ(BitmapFont::get("other"), second);
  EXPECT_EQ(BitmapFont::get("missing"), nullptr);
}

TEST_F(BitmapFontTest, RemoveAndClearDisposeTheFonts) {
  const BitmapFontPtr a = BitmapFont::create("a", atlas());
  const BitmapFontPtr b = BitmapFont::create("b", atlas());
  // remove disposes the font as well as dropping it, so the pointer held here survives with a null
  // bitmap; removing it again does not throw.
  BitmapFont::remove("a");
  EXPECT_EQ(BitmapFont::get("a"), nullptr);
  EXPECT_EQ(a->bitmap, nullptr);
  BitmapFont::remove("a");  // nothing there any more
  BitmapFont::clearFonts();
  EXPECT_TRUE(BitmapFont::fonts.empty());
  EXPECT_EQ(b->bitmap, nullptr);
}

TEST_F(BitmapFontTest, DisposeDropsAtlasFramesAndNameButStaysRegistered) {
  const BitmapFontPtr font = BitmapFont::create("d", atlas());
  font->addGlyphFrame(65, {0, 0, 2, 2});
  const BitmapDataPtr page = font->bitmap;
  // dispose disposes the page itself, so the pointer kept above sees it disposed; the name is
  // emptied, yet the registry still maps "d" to the font.
  font->dispose();
  EXPECT_TRUE(page->disposed());
  EXPECT_EQ(font->bitmap, nullptr);
  EXPECT_TRUE(font->glyphs.empty());
  EXPECT_EQ(font->fontName, "");
  EXPECT_EQ(BitmapFont::get("d"), font);
}

TEST_F(BitmapFontTest, AddGlyphFrameKeepsTheFirstAndSkipsEmptyAreas) {
  const BitmapFontPtr font = BitmapFont::create("f", atlas());
  // Zero width, zero height and negative width each give no frame.
  font->addGlyphFrame(1, {0, 0, 0, 4});
  font->addGlyphFrame(2, {0, 0, 4, 0});
  font->addGlyphFrame(3, {4, 4, -2, 3});
  EXPECT_TRUE(font->glyphs.empty());
  // The trailing arguments are xoffset, yoffset and xadvance, as the checks below read them.
  font->addGlyphFrame(65, {1, 2, 3, 4}, 5, 6, 7);
  // A second frame for code 65 is ignored: the first stays, as the rect x of 1 below shows.
  font->addGlyphFrame(65, {9, 9, 2, 2}, 0, 0, 1);
  ASSERT_EQ(font->glyphs.size(), 1u);
  const BitmapGlyphFrame* frame = font->glyph(65);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->parent, font.get());
  EXPECT_EQ(frame->charCode, 65);
  EXPECT_EQ(frame->rect.x, 1);
  EXPECT_EQ(frame->rect.width, 3);
  EXPECT_EQ(frame->xoffset, 5);
  EXPECT_EQ(frame->yoffset, 6);
  EXPECT_EQ(frame->xadvance, 7);
  EXPECT_EQ(font->glyph(66), nullptr);
}

TEST_F(BitmapFontTest, AreasPartlyOffThePageAreClippedToIt) {
  const BitmapFontPtr font = BitmapFont::create("clip", atlas(10, 8));
  // On the 10x8 page, x 8 to 12 is cut to 8 to 9 and y 6 to 10 is cut to 6 to 7, leaving 2x2.
  font->addGlyphFrame(1, {8, 6, 5, 5}, 0, 0, 5);    // off the right and bottom edges
  // x -2 to 1 is cut to 0 to 1 and y -1 to 1 is cut to 0 to 1; the 2 columns and 1 row lost are
  // added to the offsets, so xoffset 1 becomes 3 and yoffset 1 becomes 2.
  font->addGlyphFrame(2, {-2, -1, 4, 3}, 1, 1, 4);  // off the left and top edges
  // Starting at x 10, the page's width, this area leaves nothing on the page.
  font->addGlyphFrame(3, {10, 0, 3, 3});            // wholly off the page
  // Ending exactly at x 0, this area covers no page column either.
  font->addGlyphFrame(4, {-5, 0, 5, 3});
  ASSERT_EQ(font->glyphs.size(), 2u);
  const Rectangle r1 = font->glyph(1)->rect;
  EXPECT_EQ(r1.x, 8);
  EXPECT_EQ(r1.y, 6);
  EXPECT_EQ(r1.width, 2);
  EXPECT_EQ(r1.height, 2);
  EXPECT_EQ(font->glyph(1)->bitmap()->width(), 2);
  const BitmapGlyphFrame* f2 = font->glyph(2);
  EXPECT_EQ(f2->rect.x, 0);
  EXPECT_EQ(f2->rect.y, 0);
  EXPECT_EQ(f2->rect.width, 2);
  EXPECT_EQ(f2->rect.height, 2);
  // The pixels that stay keep their place relative to the pen.
  EXPECT_EQ(f2->xoffset, 3);
  EXPECT_EQ(f2->yoffset, 2);
}

TEST_F(BitmapFontTest, FramePictureIsCutOnceFromTheAtlas) {
  const BitmapDataPtr page = atlas(8, 8);
  page->setPixel32(3, 2, 0xFF112233);
  page->setPixel32(4, 4, 0x80FFFFFF);
  const BitmapFontPtr font = BitmapFont::create("cut", page);
  // The frame covers page x 3 to 4 and y 2 to 4, so picture (0,0) is page (3,2) and picture (1,2)
  // is page (4,4), alpha included.
  font->addGlyphFrame(65, {3, 2, 2, 3});
  BitmapGlyphFrame* frame = font->glyph(65);
  const BitmapDataPtr picture = frame->bitmap();
  // A second call returns the same picture rather than cutting it again.
  EXPECT_EQ(frame->bitmap(), picture);
  EXPECT_EQ(picture->width(), 2);
  EXPECT_EQ(picture->height(), 3);
  EXPECT_EQ(picture->getPixel32(0, 0), 0xFF112233u);
  EXPECT_EQ(picture->getPixel32(1, 2), 0x80FFFFFFu);
  EXPECT_EQ(picture->getPixel32(1, 0), 0u);
  // Disposing the frame disposes the cut picture and leaves the rect with width 0.
  frame->dispose();
  EXPECT_TRUE(picture->disposed());
  EXPECT_EQ(frame->rect.width, 0);
}

// --- the BMFont description ---

TEST_F(BitmapFontTest, FixtureReadsEveryFieldOfTheDescription) {
  const BitmapFontPtr font = testsupport::fixtureFont();
  EXPECT_EQ(font->fontName, "fixture");
  EXPECT_EQ(BitmapFont::get("fixture"), font);
  EXPECT_EQ(font->size, 10);
  EXPECT_TRUE(font->bold);
  EXPECT_FALSE(font->italic);
  EXPECT_EQ(font->lineHeight, 12);  // W: height 9 + yoffset 3; the blank's height 20 not counted
  // minOffsetX is the smallest xoffset and is not raised above 0; here it is the -1 of j.
  EXPECT_EQ(font->minOffsetX, -1);
  EXPECT_EQ(font->spaceWidth, 3);

  struct Row {
    int code;
    double x, y, w, h;
    int xoffset, yoffset, xadvance;
  };
  const Row rows[] = {
      {'A', 0, 0, 5, 6, 0, 1, 6},   {'B', 6, 0, 4, 6, 0, 1, 5},  {'j', 11, 0, 3, 7, -1, 2, 3},
      {'W', 15, 0, 9, 9, 0, 3, 10}, {'f', 25, 0, 6, 6, 0, 1, 4}, {'-', 32, 0, 3, 1, 0, 3, 4},
      {'<', 36, 0, 3, 5, 0, 0, 4},  {'"', 40, 0, 3, 2, 0, 0, 4}, {'&', 44, 0, 4, 5, 0, 0, 5},
      {'>', 49, 0, 3, 5, 0, 0, 4},
  };
  // Exactly these ten codes give frames, so nothing else in the fixture yields one.
  EXPECT_EQ(font->glyphs.size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, char(r.code)));
    const BitmapGlyphFrame* f = font->glyph(r.code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect.x, r.x);
    EXPECT_EQ(f->rect.y, r.y);
    EXPECT_EQ(f->rect.width, r.w);
    EXPECT_EQ(f->rect.height, r.h);
    EXPECT_EQ(f->xoffset, r.xoffset);
    EXPECT_EQ(f->yoffset, r.yoffset);
    EXPECT_EQ(f->xadvance, r.xadvance);
  }
  // "letter" wins over "id"; the blank has no area, so no frame.
  EXPECT_EQ(font->glyph(99), nullptr);
  EXPECT_EQ(font->glyph(200), nullptr);
  EXPECT_EQ(font->glyph(32), nullptr);
}

TEST_F(BitmapFontTest, NamedAndPlainLetters) {
  struct Case {
    const char* letter;
    int code;
  };
  // "space" names the blank, and entities still in the value after the XML reader's own decoding
  // are decoded again, so "&amp;lt;" also gives '<'. "é" gives 0xE9 from its two UTF-8 bytes, "xy"
  // uses only its first character, and an empty letter gives 0 rather than falling back to id 5.
  const Case cases[] = {
      {"space", 32},      {"&lt;", 60},   {"&amp;lt;", 60}, {"&amp;gt;", 62}, {"&amp;amp;", 38},
      {"&amp;quot;", 34}, {"&quot;", 34}, {"é", 0xE9},      {"xy", 'x'},      {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    BitmapFont::clearFonts();
    const BitmapFontPtr font = fromText(
        description(kInfo, kCommon,
                    std::string(R"(<char x="0" y="0" width="2" height="2" xadvance="7" letter=")") +
                        c.letter + R"(" id="5"/>)"));
    // For the blank, its xadvance of 7 is also kept as spaceWidth, and a frame is still made
    // because this blank has a 2x2 area.
    if (c.code == 32) {
      EXPECT_EQ(font->spaceWidth, 7);
    }
    ASSERT_NE(font->glyph(c.code), nullptr);
    EXPECT_EQ(font->glyphs.size(), 1u);
  }
}

TEST_F(BitmapFontTest, BoldAndItalicAreTrueUnlessTheyReadAsZero) {
  struct Case {
    const char* text;
    bool value;
  };
  // Texts that start as the number zero read false, including those with a leading blank, a sign,
  // a hex prefix or extra zeros; "1", "abc" and the empty text read true.
  const Case cases[] = {{"0", false},  {"1", true},    {"abc", true}, {"", true},
                        {" 0", false}, {"0x0", false}, {"-0", false}, {"00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BitmapFont::clearFonts();
    const std::string info =
        std::string(R"(face="t" size="8" bold=")") + c.text + R"(" italic=")" + c.text + "\"";
    const BitmapFontPtr font = fromText(description(info, kCommon, ""));
    EXPECT_EQ(font->bold, c.value);
    EXPECT_EQ(font->italic, c.value);
  }
}

TEST_F(BitmapFontTest, OffsetsAndBlankDefaults) {
  // Missing xoffset and xadvance count as 0; lineHeight stays at common's 10 with glyphs 2 high
  // and no yoffset.
  const BitmapFontPtr font = fromText(description(kInfo, kCommon, R"(
      <char id="65" x="0" y="0" width="2" height="2" xoffset="2"/>
      <char id="66" x="0" y="0" width="2" height="2" xoffset="-1"/>
      <char id="67" x="0" y="0" width="2" height="2"/>)"));
  EXPECT_EQ(font->minOffsetX, -1);
  EXPECT_EQ(font->spaceWidth, 0);  // no blank in the description
  EXPECT_EQ(font->glyph(67)->xadvance, 0);
  EXPECT_EQ(font->lineHeight, 10);

  BitmapFont::clearFonts();
  // With only a positive xoffset the minimum stays 0 rather than becoming 2.
  const BitmapFontPtr plain = fromText(description(kInfo, kCommon, R"(
      <char id="65" x="0" y="0" width="2" height="2" xoffset="2"/>)"));
  EXPECT_EQ(plain->minOffsetX, 0);
}

TEST_F(BitmapFontTest, KnownFaceIsReturnedWithoutReadingTheRest) {
  const BitmapFontPtr first = testsupport::fixtureFont();
  // Only the face is given: because "fixture" is already registered, the rest is not read, so a
  // description without common and chars is no error here.
  const BitmapFontPtr again =
      BitmapFont::fromAngelCode(atlas(), XmlDocument(R"(<font><info face="fixture"/></font>)"));
  EXPECT_EQ(again, first);
}

TEST_F(BitmapFontTest, DescriptionErrorsCarryTheirExactText) {
  const std::string glyph = R"(x="0" y="0" width="2" height="2")";
  struct Case {
    std::string text;
    std::string error;
  };
  // A char without an id, or with a negative one, fails with the general message rather than a
  // missing-attribute one; the last text is malformed XML and fails while the XmlDocument is
  // built, before the font reads anything.
  const Case cases[] = {
      {"<font><common lineHeight=\"1\"/></font>", "font is missing element info"},
      {description(R"(size="8" bold="0" italic="0")", kCommon, ""),
       "info is missing attribute face"},
      {R"(<font><info face="t" size="8" bold="0" italic="0"/><chars/></font>)",
       "font is missing element common"},
      {description(kInfo, R"(base="8")", ""), "common is missing attribute lineHeight"},
      {description(R"(face="t" bold="0" italic="0")", kCommon, ""),
       "info is missing attribute size"},
      {description(R"(face="t" size="8" italic="0")", kCommon, ""),
       "info is missing attribute bold"},
      {description(R"(face="t" size="8" bold="0")", kCommon, ""),
       "info is missing attribute italic"},
      {"<font><info " + kInfo + "/><common " + kCommon + "/></font>",
       "font is missing element chars"},
      {description(kInfo, kCommon, R"(<char id="1" y="0" width="2" height="2"/>)"),
       "char is missing attribute x"},
      {description(kInfo, kCommon, R"(<char id="1" x="0" width="2" height="2"/>)"),
       "char is missing attribute y"},
      {description(kInfo, kCommon, R"(<char id="1" x="0" y="0" height="2"/>)"),
       "char is missing attribute width"},
      {description(kInfo, kCommon, R"(<char id="1" x="0" y="0" width="2"/>)"),
       "char is missing attribute height"},
      {description(kInfo, kCommon, "<char " + glyph + "/>"), "Invalid font xml data!"},
      {description(kInfo, kCommon, "<char id=\"-1\" " + glyph + "/>"), "Invalid font xml data!"},
      {"<font><info face=\"t\"></font>", "Start-end tags mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A face registered by an earlier case would be returned without reading, hiding the error
    // this case expects.
    BitmapFont::clearFonts();
    EXPECT_EQ(testsupport::raisedText([&] { fromText(c.text); }), c.error);
  }
}

TEST_F(BitmapFontTest, AFontFailingAfterItsFaceStaysRegisteredAsRead) {
  // The second char has no id: loading stops there after the face was registered and A was read,
  // so B is never reached.
  const std::string text = description(kInfo, kCommon, R"(
      <char id="65" x="0" y="0" width="2" height="2" xadvance="3"/>
      <char x="0" y="0" width="2" height="2"/>
      <char id="66" x="0" y="0" width="2" height="2"/>)");
  EXPECT_EQ(testsupport::raisedText([&] { fromText(text); }), "Invalid font xml data!");
  const BitmapFontPtr partial = BitmapFont::get("t");
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->glyphs.size(), 1u);
  EXPECT_NE(partial->glyph(65), nullptr);
  // Loading the same text again returns the registered partial font instead of failing, since a
  // known face is returned without reading the rest.
  EXPECT_EQ(fromText(text), partial);  // later loads of the face get it as it is
}

// --- glyph sheets and grids ---

TEST_F(BitmapFontTest, FromXNAFindsBoxesOnTheKeyColourAndClearsIt) {
  // The sheet is filled with the key colour; second is passed to fromXNA as a further colour,
  // which is cleared too, while a box drawn in it still counts as a glyph.
  constexpr uint32_t key = 0xFF00FF00, second = 0xFF0000FF;
  const BitmapDataPtr sheet = std::make_shared<BitmapData>(12, 8, true, key);
  sheet->fillRect({1, 1, 2, 3}, 0xFFFFFFFF);  // "a": 2 x 3
  sheet->fillRect({4, 1, 3, 2}, second);      // "b": 3 x 2, in the second colour
  sheet->fillRect({9, 1, 3, 4}, 0xFFFFFFFF);  // "c": touches the right edge
  sheet->fillRect({0, 6, 2, 2}, 0xFF808080);  // " ": second row, touches the bottom edge
  // Characters go to boxes in reading order, row by row and left to right, so the box on the
  // second row is the blank.
  const BitmapFontPtr font = BitmapFont::fromXNA("xna", sheet, "abc ", second);
  ASSERT_EQ(font->glyphs.size(), 4u);
  struct Row {
    int code;
    double x, y, w, h;
  };
  const Row rows[] = {{'a', 1, 1, 2, 3}, {'b', 4, 1, 3, 2}, {'c', 9, 1, 3, 4}, {' ', 0, 6, 2, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(char(r.code));
    const BitmapGlyphFrame* f = font->glyph(r.code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect.x, r.x);
    EXPECT_EQ(f->rect.y, r.y);
    EXPECT_EQ(f->rect.width, r.w);
    EXPECT_EQ(f->rect.height, r.h);
    EXPECT_EQ(f->xadvance, int(r.w));
  }
  // The blank's box width gives spaceWidth, and size and lineHeight are 4, the height of the
  // tallest box, c.
  EXPECT_EQ(font->spaceWidth, 2);
  EXPECT_EQ(font->size, 4);
  EXPECT_EQ(font->lineHeight, 4);
  EXPECT_EQ(font->bitmap, sheet);
  EXPECT_EQ(sheet->getPixel32(0, 0), 0u);  // the key colour is gone
  EXPECT_EQ(sheet->getPixel32(5, 1), 0u);  // and so is the second colour
  EXPECT_EQ(sheet->getPixel32(1, 1), 0xFFFFFFFFu);
  // A second fromXNA under the same name returns the registered font without reading the new
  // sheet.
  EXPECT_EQ(BitmapFont::fromXNA("xna", atlas()), font);
}

TEST_F(BitmapFontTest, FromMonospaceCutsAGrid) {
  // With no character list the cells take codes from the blank (32) upward, one per cell, giving
  // 16 for a 64x16 page of 8x8 cells.
  const BitmapFontPtr full = BitmapFont::fromMonospace("m1", atlas(64, 16), std::nullopt, {8, 8});
  EXPECT_EQ(full->glyphs.size(), 16u);
  EXPECT_EQ(full->spaceWidth, 8);
  EXPECT_EQ(full->lineHeight, 8);
  EXPECT_EQ(full->size, 8);
  EXPECT_EQ(full->minOffsetX, 0);
  const BitmapGlyphFrame* f = full->glyph('/');  // the 16th character: row 1, column 7
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->rect.x, 56);
  EXPECT_EQ(f->rect.y, 8);
  EXPECT_EQ(f->xadvance, 8);

  // Only three cells are used; c is the third, at x 16.
  const BitmapFontPtr few = BitmapFont::fromMonospace("m2", atlas(64, 16), "abc", {8, 8});
  EXPECT_EQ(few->glyphs.size(), 3u);
  EXPECT_EQ(few->glyph('c')->rect.x, 16);

  // Width 0 makes the region grow to the page: 64 - 4 = 60 wide, and its height of 100 is cut to
  // 16 - 2 = 14.
  Rectangle region{4, 2, 0, 100};
  const BitmapFontPtr spaced =
      BitmapFont::fromMonospace("m3", atlas(64, 16), "abcdef", {8, 4}, &region, {2, 2});
  EXPECT_EQ(region.width, 60);  // adjusted in place to the sheet
  EXPECT_EQ(region.height, 14);
  EXPECT_EQ(spaced->glyphs.size(), 6u);
  EXPECT_EQ(spaced->glyph('b')->rect.x, 14);
  EXPECT_EQ(spaced->glyph('f')->rect.x, 54);  // six columns of 10 fit in 60 + 2

  // Multi-byte characters: the cells beyond the last character get code 0, once.
  const BitmapFontPtr wide = BitmapFont::fromMonospace("m4", atlas(64, 16), "éa", {8, 8});
  EXPECT_NE(wide->glyph(0xE9), nullptr);
  EXPECT_NE(wide->glyph('a'), nullptr);
  EXPECT_NE(wide->glyph(0), nullptr);
  // The 14 cells left over all carry code 0, and since the first frame of a code is kept, they add
  // only one frame between them.
  EXPECT_EQ(wide->glyphs.size(), 3u);
}

TEST_F(BitmapFontTest, ReplaceColorComparesAll32Bits) {
  const BitmapDataPtr pic = std::make_shared<BitmapData>(2, 1, true, 0);
  pic->setPixel32(0, 0, 0xFF123456);
  pic->setPixel32(1, 0, 0x00123456);
  // replaceColor changes the picture in place and returns the same pointer; the pixel with the
  // same colour at alpha 0 does not match.
  EXPECT_EQ(BitmapFont::replaceColor(pic, 0xFF123456, 0xFFABCDEF), pic);
  EXPECT_EQ(pic->getPixel32(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(pic->getPixel32(1, 0), 0x00123456u);
}

// --- the built-in font ---

TEST_F(BitmapFontTest, BuiltInFontFramesAndMetrics) {
  EXPECT_EQ(BitmapFont::defaultFontData.size(), 2867u);
  const BitmapFontPtr font = BitmapFont::getDefaultFont();
  // A second call returns the registered font rather than building another.
  EXPECT_EQ(BitmapFont::getDefaultFont(), font);
  EXPECT_EQ(BitmapFont::get(BitmapFont::defaultFontKey), font);
  EXPECT_EQ(font->fontName, "defaultFontKey");
  // 94 frames: every code from the blank (32) to 126 except the backquote, as the loop below
  // checks.
  EXPECT_EQ(font->glyphs.size(), 94u);
  EXPECT_EQ(font->glyph('`'), nullptr);
  EXPECT_EQ(font->spaceWidth, 3);
  EXPECT_EQ(font->lineHeight, 7);
  EXPECT_EQ(font->size, 7);
  EXPECT_EQ(font->minOffsetX, 0);
  EXPECT_EQ(font->bitmap->width(), 700);
  EXPECT_EQ(font->bitmap->height(), 9);

  const std::string widths2 = "!'.:;Ili|", widths3 = " ()[],j", widths4 = "\"*+-<=>LT^_cfrt{}",
                    widths6 = "#%&/@MWmw";
  for (int code = 32; code <= 126; ++code) {
    if (code == '`') continue;
    const char ch = char(code);
    SCOPED_TRACE(std::string(1, ch));
    // Record k is the character's own place, except the backslash, which comes last, and the
    // closing brace, whose first record stands where the backslash would.
    const int k = ch == '\\' ? 95 : ch == '}' ? 60 : code - 32;
    int w = 5;
    if (widths2.find(ch) != std::string::npos) w = 2;
    if (widths3.find(ch) != std::string::npos) w = 3;
    if (widths4.find(ch) != std::string::npos || ch == '\\') w = 4;
    if (widths6.find(ch) != std::string::npos) w = 6;
    // Letters that go below the line are 7 high; the others are 6.
    const int h = std::string("gjpqy").find(ch) != std::string::npos ? 7 : 6;
    const BitmapGlyphFrame* f = font->glyph(code);
    ASSERT_NE(f, nullptr);
    // Records sit 7 pixels apart from x 1: the brace's record 60 is at x 421 and the backslash's
    // record 95 is at x 666, within the 700-wide page.
    EXPECT_EQ(f->rect.x, 1 + 7 * k);
    EXPECT_EQ(f->rect.y, 1);
    EXPECT_EQ(f->rect.width, w);
    EXPECT_EQ(f->rect.height, h);
    EXPECT_EQ(f->xadvance, w);
    EXPECT_EQ(f->xoffset, 0);
  }
  // White glyphs on a transparent atlas: the grey is gone.
  std::set<uint32_t> colours;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 700; ++x) colours.insert(font->bitmap->getPixel32(x, y));
  EXPECT_EQ(colours, (std::set<uint32_t>{0u, 0xFFFFFFFFu}));
  // The backslash shows a box: its corners are set, its middle is not.
  const BitmapDataPtr box = font->glyph('\\')->bitmap();
  EXPECT_EQ(box->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(box->getPixel32(2, 4), 0xFFFFFFFFu);
  EXPECT_EQ(box->getPixel32(1, 2), 0u);
  EXPECT_EQ(box->getPixel32(3, 0), 0u);  // the spacing column
}

TEST_F(BitmapFontTest, BuiltInGlyphsAreDrawnAndKeepTheirSpacingColumn) {
  const BitmapFontPtr font = BitmapFont::getDefaultFont();
  for (int code = 33; code <= 126; ++code) {
    if (code == '`') continue;
    SCOPED_TRACE(code);
    const BitmapDataPtr pic = font->glyph(code)->bitmap();
    // Every glyph from 33 on has at least one set pixel, and its rightmost column is empty, except
    // for the underscore, whose line runs through it.
    int set = 0, lastColumn = 0;
    for (int y = 0; y < pic->height(); ++y) {
      for (int x = 0; x < pic->width(); ++x) set += pic->getPixel32(x, y) != 0;
      lastColumn += pic->getPixel32(pic->width() - 1, y) != 0;
    }
    EXPECT_GT(set, 0);
    if (code == '_') {
      EXPECT_GT(lastColumn, 0);
    } else {
      EXPECT_EQ(lastColumn, 0);
    }
  }
}

// --- our font "default" from the assets ---

TEST_F(BitmapFontTest, DefaultFontAssetLoadsAndCoversPrintableAscii) {
  // Reads the catalogue written into the build directory, so this test depends on the built
  // assets.
  platform::Assets::initializeFrom(std::string(QUORLEN_BINARY_DIR) + "/manifest");
  const std::string fnt = "data/fonts/default/default.fnt";
  const std::string png = "data/fonts/default/default_0.png";
  ASSERT_TRUE(platform::Assets::exists(fnt));
  ASSERT_TRUE(platform::Assets::exists(png));
  const BitmapDataPtr page = platform::Assets::getBitmapData(png);
  ASSERT_TRUE(page);
  // Whitened as the text module does: every pixel that is not pure black becomes white.
  const BitmapDataPtr white = std::make_shared<BitmapData>(page->width(), page->height(), true, 0);
  for (int y = 0; y < page->height(); ++y)
    for (int x = 0; x < page->width(); ++x)
      if (page->getPixel(x, y) != 0) white->setPixel32(x, y, 0xFFFFFFFF);

  const BitmapFontPtr font =
      BitmapFont::fromAngelCode(white, XmlDocument(platform::Assets::getText(fnt)));
  EXPECT_EQ(font->fontName, "default");
  EXPECT_EQ(BitmapFont::get("default"), font);
  EXPECT_EQ(font->lineHeight, 8);
  EXPECT_EQ(font->minOffsetX, 0);
  EXPECT_GT(font->spaceWidth, 0);
  // 95 frames: every code from 32 to 126, the blank included.
  EXPECT_EQ(font->glyphs.size(), 95u);
  for (int code = 32; code <= 126; ++code) {
    SCOPED_TRACE(code);
    BitmapGlyphFrame* f = font->glyph(code);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->xoffset, 0);
    EXPECT_GT(f->xadvance, 0);
    EXPECT_LE(f->xadvance, 6);
    // No glyph reaches below the line's box when drawn at the pen.
    EXPECT_LE(f->yoffset + f->rect.height, font->lineHeight);
    const BitmapDataPtr pic = f->bitmap();
    int set = 0;
    for (int y = 0; y < pic->height(); ++y)
      for (int x = 0; x < pic->width(); ++x) set += pic->getPixel32(x, y) == 0xFFFFFFFF;
    // The blank has a frame but no white pixel in it.
    if (code == 32) {
      EXPECT_EQ(set, 0);
    } else {
      EXPECT_GT(set, 0);
    }
  }
}
