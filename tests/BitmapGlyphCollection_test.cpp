/*
 * Checks how a font's prepareGlyphs builds a glyph collection: pictures, offsets and advances
 * scaled and rounded up, space width and minimum offset scaled unrounded, tinting with a full ARGB
 * colour, preparing again in place, and disposal. Each test starts from a cleared font registry
 * and one font holding two glyphs on a 16 x 8 transparent page. The registry is cleared again
 * afterwards so fonts do not carry over between tests.
 */
#include "lanthorn/bitmapFont/BitmapGlyphCollection.h"

#include <gtest/gtest.h>

#include <set>

#include "lanthorn/bitmapFont/BitmapFont.h"

using lanthorn::bitmapFont::BitmapFont;
using lanthorn::bitmapFont::BitmapFontPtr;
using lanthorn::bitmapFont::BitmapGlyph;
using lanthorn::bitmapFont::BitmapGlyphCollection;
using lanthorn::bitmapFont::BitmapGlyphCollectionPtr;
using platform::BitmapData;
using platform::BitmapDataPtr;

namespace {

class BitmapGlyphCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BitmapFont::clearFonts();
    auto page = std::make_shared<BitmapData>(16, 8, true, 0);
    page->fillRect({0, 0, 5, 6}, 0xFFFFFFFF);  // 'A': a solid white 5 x 6 block
    page->setPixel32(6, 0, 0xFFFFFFFF);        // '.': one pixel
    font = BitmapFont::create("set", page);
    font->spaceWidth = 3;
    font->minOffsetX = -1;
    // The three numbers are the x offset, y offset and advance. At scale 1.5 the test below
    // expects ceil(-1.5) = -1, ceil(3) = 3 and ceil(7.5) = 8.
    font->addGlyphFrame('A', {0, 0, 5, 6}, -1, 2, 5);
    font->addGlyphFrame('.', {6, 0, 1, 1}, 0, 0, 2);
  }
  void TearDown() override { BitmapFont::clearFonts(); }

  // Collects each distinct pixel value, so a test can check that a picture holds only the expected
  // colours.
  std::set<uint32_t> colours(const BitmapData& pic) {
    std::set<uint32_t> result;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) result.insert(pic.getPixel32(x, y));
    return result;
  }

  BitmapFontPtr font;
};

}  // namespace

TEST_F(BitmapGlyphCollectionTest, ScalesPicturesOffsetsAndAdvancesRoundingUp) {
  // With false as the last argument the set stays untinted and its pictures keep the page's white.
  const BitmapGlyphCollectionPtr set = font->prepareGlyphs(1.5, 0xFFFFFFFF, false);
  EXPECT_EQ(set->font, font);
  EXPECT_EQ(set->scale, 1.5);
  EXPECT_EQ(set->glyphs.size(), 2u);
  const BitmapGlyph& a = *set->glyphMap.at('A');
  EXPECT_EQ(a.charCode, 'A');
  EXPECT_EQ(a.bitmap->width(), 8);  // ceil(7.5)
  // ceil(6 x 1.5) = 9, and the rect below matches the picture.
  EXPECT_EQ(a.bitmap->height(), 9);
  EXPECT_EQ(a.rect.width, 8);
  EXPECT_EQ(a.rect.height, 9);
  EXPECT_EQ(a.xAdvance, 8);  // ceil(7.5)
  EXPECT_EQ(a.offsetX, -1);  // ceil(-1.5)
  EXPECT_EQ(a.offsetY, 3);
  // A glyph that scales below one pixel keeps one.
  const BitmapGlyphCollectionPtr tiny = font->prepareGlyphs(0.1, 0xFFFFFFFF, false);
  EXPECT_EQ(tiny->glyphMap.at('.')->bitmap->width(), 1);
  EXPECT_EQ(tiny->glyphMap.at('.')->bitmap->height(), 1);
  // Even scale 0 leaves a one-pixel picture.
  const BitmapGlyphCollectionPtr none = font->prepareGlyphs(0, 0xFFFFFFFF, false);
  EXPECT_EQ(none->glyphMap.at('A')->bitmap->width(), 1);
}

TEST_F(BitmapGlyphCollectionTest, SpaceWidthAndMinOffsetAreScaledUnrounded) {
  const BitmapGlyphCollectionPtr set = font->prepareGlyphs(2, 0xFFFFFFFF);
  // 3 x 2 = 6 and -1 x 2 = -2; at 1.5 the values stay 4.5 and -1.5 instead of rounding up like
  // glyph metrics.
  EXPECT_EQ(set->spaceWidth, 6.0);
  EXPECT_EQ(set->minOffsetX, -2.0);
  const BitmapGlyphCollectionPtr half = font->prepareGlyphs(1.5, 0xFFFFFFFF);
  EXPECT_EQ(half->spaceWidth, 4.5);
  EXPECT_EQ(half->minOffsetX, -1.5);
}

TEST_F(BitmapGlyphCollectionTest, TintsWithTheFullARGBColour) {
  const BitmapGlyphCollectionPtr plain = font->prepareGlyphs(1, 0xFFFF0000, false);
  EXPECT_EQ(plain->color, BitmapGlyphCollection::kUntinted);
  // kUntinted is the all-ones value, which is also a valid opaque white ARGB colour.
  EXPECT_EQ(uint32_t(-1), plain->color);
  EXPECT_EQ(colours(*plain->glyphMap.at('A')->bitmap), (std::set<uint32_t>{0xFFFFFFFF}));

  const BitmapGlyphCollectionPtr red = font->prepareGlyphs(1, 0xFFFF0000);
  EXPECT_EQ(red->color, 0xFFFF0000u);
  EXPECT_EQ(colours(*red->glyphMap.at('A')->bitmap), (std::set<uint32_t>{0xFFFF0000}));

  // A colour without its alpha byte tints to fully transparent.
  const BitmapGlyphCollectionPtr clear = font->prepareGlyphs(1, 0x00FF0000);
  for (uint32_t c : colours(*clear->glyphMap.at('A')->bitmap)) EXPECT_EQ(c >> 24, 0u);

  const BitmapGlyphCollectionPtr halfGreen = font->prepareGlyphs(2, 0x8000FF00);
  // Scaling the solid block by 2 still yields one colour, alpha included.
  EXPECT_EQ(colours(*halfGreen->glyphMap.at('A')->bitmap), (std::set<uint32_t>{0x8000FF00}));
}

TEST_F(BitmapGlyphCollectionTest, APreparedSetAddsAndReplaces) {
  const BitmapGlyphCollectionPtr set = font->prepareGlyphs(1, 0xFFFFFFFF);
  const auto firstA = set->glyphMap.at('A');
  // Preparing the same set again appends to glyphs (2 + 2 = 4), while glyphMap keeps one entry per
  // character, now pointing at the new glyph.
  set->prepareGlyphs();
  EXPECT_EQ(set->glyphs.size(), 4u);
  EXPECT_EQ(set->glyphMap.size(), 2u);
  EXPECT_NE(set->glyphMap.at('A'), firstA);
}

TEST_F(BitmapGlyphCollectionTest, DisposeReleasesEveryPictureOnce) {
  const BitmapGlyphCollectionPtr set = font->prepareGlyphs(1, 0xFFFFFFFF);
  const auto a = set->glyphMap.at('A');
  const BitmapDataPtr picture = a->bitmap;
  a->dispose();
  EXPECT_TRUE(picture->disposed());
  EXPECT_EQ(a->bitmap, nullptr);
  EXPECT_EQ(a->rect.width, 5);  // the numbers stay
  a->dispose();                 // a second time does nothing
  // After the set is disposed its font is gone, so the following prepareGlyphs has nothing to
  // build from.
  set->dispose();
  EXPECT_TRUE(set->glyphs.empty());
  EXPECT_TRUE(set->glyphMap.empty());
  EXPECT_EQ(set->font, nullptr);
  set->prepareGlyphs();  // without a font nothing is made
  EXPECT_TRUE(set->glyphs.empty());
}
