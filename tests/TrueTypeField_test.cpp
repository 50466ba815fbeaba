/*
 * Tests text fields drawn with TrueType fonts, from asset loading through measurement to pixels.
 * The fixture links two font files into temporary assets under asset ids, loads them, and fetches
 * the regular face. `field()` then builds a field in that face's family. Each test either compares
 * `textWidth`/`textHeight` across fields or draws into a `BitmapData` and inspects the result
 * through `inkOf`, which counts pixels with any alpha and finds their bounding box.
 */
#include "platform/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Font.h"
#include "platform/Trace.h"
#include "tests/support/TempAssets.h"

using platform::BitmapData;
using platform::Matrix;
using platform::TextField;
using platform::TextFormat;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Starting the minimums at 1 << 30 and the maximums at -1 lets the first inked pixel set all four
// bounds, and leaves maxx below minx when nothing is inked.
struct Ink {
  int count = 0;
  int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
};

Ink inkOf(const BitmapData& b) {
  Ink ink;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      // Alpha is the top byte of getPixel32, and any nonzero alpha counts, so faint anti-aliased
      // edge pixels are ink too.
      if ((b.getPixel32(x, y) >> 24) == 0) continue;
      ++ink.count;
      ink.minx = std::min(ink.minx, x);
      ink.miny = std::min(ink.miny, y);
      ink.maxx = std::max(ink.maxx, x);
      ink.maxy = std::max(ink.maxy, y);
    }
  }
  return ink;
}

class TrueTypeFieldTest : public ::testing::Test {
 protected:
  // The links must be added before load(), and getFont only after it; ASSERT_TRUE ends the test
  // early if the regular face could not be had.
  void SetUp() override {
    assets.addLink("data/fonts/sans/sans.ttf", kDejaVu);
    assets.addLink("data/fonts/sansbold/sansbold.ttf", kDejaVuBold);
    assets.load();
    font = platform::Assets::getFont("data/fonts/sans/sans.ttf");
    ASSERT_TRUE(font);
  }

  // Builds the field in a 200 by 100 box, with a default format naming the fixture font's family
  // at the given size, colour and bold. The format is set before the text.
  std::unique_ptr<TextField> field(const std::string& text, int size = 16,
                                   uint32_t colour = 0xFF0000, bool bold = false) {
    auto tf = std::make_unique<TextField>();
    tf->embedFonts = true;
    tf->setDefaultTextFormat(TextFormat(font->fontName, size, colour, bold));
    tf->setWidth(200);
    tf->setHeight(100);
    tf->setText(text);
    return tf;
  }

  testsupport::TempAssets assets;
  platform::FontPtr font;
};

TEST_F(TrueTypeFieldTest, GetFontReadsTheFamilyNameOnceAndRegistersIt) {
  EXPECT_EQ(font->fontName, "DejaVu Sans");
  EXPECT_FALSE(font->bold);
  // A second getFont of the same id gives back the very same font pointer, not a fresh load.
  EXPECT_EQ(platform::Assets::getFont("data/fonts/sans/sans.ttf"), font);
  EXPECT_EQ(platform::Font::find("DejaVu Sans", false), font);
  // A bold request finds the regular face until a bold one is registered.
  EXPECT_EQ(platform::Font::find("DejaVu Sans", true), font);
  auto bold = platform::Assets::getFont("data/fonts/sansbold/sansbold.ttf");
  ASSERT_TRUE(bold);
  EXPECT_TRUE(bold->bold);
  EXPECT_EQ(platform::Font::find("DejaVu Sans", true), bold);
  EXPECT_EQ(platform::Font::find("DejaVu Sans", false), font);
}

TEST_F(TrueTypeFieldTest, GetFontOfAnUnlistedIdTracesAndGivesNothing) {
  std::vector<std::string> lines;
  platform::setTraceSink([&](const std::string& line) { lines.push_back(line); });
  EXPECT_FALSE(platform::Assets::getFont("data/fonts/none/none.ttf"));
  // The sink is reset right after the call, so later traces no longer write into this test's local
  // vector.
  platform::setTraceSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("data/fonts/none/none.ttf"), std::string::npos);
}

TEST_F(TrueTypeFieldTest, MeasuresLinesAndWidestLine) {
  auto one = field("ab");
  auto two = field("ab\nabcd");
  auto wide = field("abcd");
  auto empty = field("");
  EXPECT_GT(one->textWidth(), 0);
  EXPECT_EQ(two->textWidth(), wide->textWidth());
  EXPECT_GT(wide->textWidth(), one->textWidth());
  // Height grows exactly with the line count, while width follows only the widest line.
  EXPECT_EQ(two->textHeight(), 2 * one->textHeight());
  // Line height is ascent + descent at 16 pixels: about 1.16 em for this family.
  EXPECT_GE(one->textHeight(), 16);
  EXPECT_LE(one->textHeight(), 22);
  EXPECT_EQ(empty->textWidth(), 0);
  // An empty field has no width but still one line's height.
  EXPECT_EQ(empty->textHeight(), one->textHeight());
  // "\r\n" is one break.
  EXPECT_EQ(field("ab\r\ncd")->textHeight(), 2 * one->textHeight());
  // Twice the size, about twice the width.
  auto big = field("abcd", 32);
  // The 3 pixel tolerance leaves room for rounding of glyph advances at each size.
  EXPECT_NEAR(big->textWidth(), 2 * wide->textWidth(), 3);
}

TEST_F(TrueTypeFieldTest, UnknownFamilyOrSizeBelowOneMeasuresAndDrawsNothing) {
  auto tf = field("abc");
  tf->setDefaultTextFormat(TextFormat("No Such Family", 16, 0xFFFFFF));
  EXPECT_EQ(tf->textWidth(), 0);
  EXPECT_EQ(tf->textHeight(), 0);
  BitmapData target(50, 50, true, 0);
  target.draw(*tf);
  EXPECT_EQ(inkOf(target).count, 0);
  auto zero = field("abc", 0);
  EXPECT_EQ(zero->textWidth(), 0);
  target.draw(*zero);
  EXPECT_EQ(inkOf(target).count, 0);
}

TEST_F(TrueTypeFieldTest, DrawsCoverageAsAlphaInTheTextColour) {
  auto tf = field("Hello", 16, 0x3366CC);
  BitmapData target(120, 40, true, 0);
  Matrix m;
  m.translate(10, 5);
  target.draw(*tf, &m);
  const Ink ink = inkOf(target);
  // Requiring more than 20 inked pixels keeps the colour and bounds checks below from passing on
  // an empty bitmap.
  ASSERT_GT(ink.count, 20);
  bool opaque = false, partial = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = target.getPixel32(x, y);
      if ((p >> 24) == 0) continue;
      // Every inked pixel keeps exactly the text colour in its RGB bytes, so coverage goes only
      // into alpha.
      EXPECT_EQ(p & 0xFFFFFF, 0x3366CCu) << x << "," << y;
      opaque |= (p >> 24) == 0xFF;
      partial |= (p >> 24) < 0xFF;
    }
  }
  EXPECT_TRUE(opaque);
  EXPECT_TRUE(partial);  // anti-aliased edges
  // The ink starts right of the gutter and stays within the measured text.
  EXPECT_GE(ink.minx, 10 + TextField::kGutter - 1);
  EXPECT_GE(ink.miny, 5 + TextField::kGutter);
  EXPECT_LE(ink.maxx, 10 + TextField::kGutter + int(tf->textWidth()) + 1);
  EXPECT_LE(ink.maxy, 5 + TextField::kGutter + int(tf->textHeight()));
}

TEST_F(TrueTypeFieldTest, TranslationMovesThePixelsExactly) {
  auto tf = field("Wq", 20, 0xFFFFFF);
  BitmapData a(100, 60, true, 0), b(100, 60, true, 0);
  Matrix ma, mb;
  ma.translate(3, 4);
  mb.translate(3 + 17, 4 + 9);
  a.draw(*tf, &ma);
  b.draw(*tf, &mb);
  // The loops stop 17 and 9 short so the matching pixel in b stays inside it; ASSERT stops at the
  // first mismatch.
  for (int y = 0; y + 9 < 60; ++y) {
    for (int x = 0; x + 17 < 100; ++x) {
      ASSERT_EQ(a.getPixel32(x, y), b.getPixel32(x + 17, y + 9)) << x << "," << y;
    }
  }
}

TEST_F(TrueTypeFieldTest, AFarOffPlaceDrawsNothing) {
  auto tf = field("Wq", 20, 0xFFFFFF);
  BitmapData target(60, 40, true, 0);
  // The offsets include 3e9, beyond 32-bit integers, and 1e300; the third draw also scales by
  // 1e300. None may leave any ink.
  for (const double far : {1e300, -1e300, 3e9, -3e9}) {
    Matrix m;
    m.translate(far, 5);
    target.draw(*tf, &m);
    m.identity();
    m.translate(5, far);
    target.draw(*tf, &m);
    m.identity();
    m.scale(1e300, 1e300);
    m.translate(far, far);
    target.draw(*tf, &m);
  }
  EXPECT_EQ(inkOf(target).count, 0);
}

TEST_F(TrueTypeFieldTest, ScalingAndRotationGoThroughTheMatrix) {
  auto tf = field("Ti", 16, 0xFFFFFF);
  BitmapData plain(200, 200, true, 0), scaled(200, 200, true, 0), turned(200, 200, true, 0);
  plain.draw(*tf);
  Matrix m2;
  m2.scale(2, 2);
  scaled.draw(*tf, &m2);
  const Ink p = inkOf(plain), s = inkOf(scaled);
  // Extents are inclusive, hence the +1; doubling the matrix scale about doubles them, within 2
  // pixels.
  EXPECT_NEAR(s.maxx - s.minx + 1, 2 * (p.maxx - p.minx + 1), 2);
  EXPECT_NEAR(s.maxy - s.miny + 1, 2 * (p.maxy - p.miny + 1), 2);
  // A quarter turn about the origin, moved back into view: wide text becomes tall.
  Matrix r;
  // After a quarter turn the text's extent along x lies along y, and the translate by 100 in x
  // brings the turned text back into the bitmap.
  r.rotate(3.14159265358979 / 2);
  r.translate(100, 10);
  turned.draw(*tf, &r);
  const Ink t = inkOf(turned);
  EXPECT_NEAR(t.maxy - t.miny, p.maxx - p.minx, 2);
  EXPECT_NEAR(t.maxx - t.minx, p.maxy - p.miny, 2);
}

TEST_F(TrueTypeFieldTest, BoxClipsTheTextAndBoldDrawsHeavier) {
  auto tf = field("MMMMMMMM", 20, 0xFFFFFF);
  BitmapData full(300, 60, true, 0), clipped(300, 60, true, 0);
  full.draw(*tf);
  // With the box narrowed to 30, ink stops before x = 30, and width() reports the box rather than
  // the text.
  tf->setWidth(30);
  tf->setHeight(100);
  clipped.draw(*tf);
  EXPECT_GT(inkOf(full).maxx, 30);
  EXPECT_LE(inkOf(clipped).maxx, 29);
  EXPECT_EQ(tf->width(), 30);

  auto regular = field("Text", 20, 0xFFFFFF);
  auto bold = field("Text", 20, 0xFFFFFF, true);  // synthetic: no bold face registered
  BitmapData r(200, 60, true, 0), b(200, 60, true, 0);
  r.draw(*regular);
  b.draw(*bold);
  // Bold shows as more inked pixels and a width at least that of the regular text.
  EXPECT_GT(inkOf(b).count, inkOf(r).count);
  EXPECT_GE(bold->textWidth(), regular->textWidth());
}

TEST_F(TrueTypeFieldTest, BlendsOverAnOpaqueTargetAndHonoursTheColourTransform) {
  auto tf = field("O", 24, 0xFFFFFF);
  // The target is opaque black. With alphaMultiplier 0.5, fully covered white blends to about 255
  // × 0.5 ≈ 128 in the blue byte, and alpha stays 0xFF everywhere.
  BitmapData black(60, 60, false, 0xFF000000);
  platform::ColorTransform half;
  half.alphaMultiplier = 0.5;
  black.draw(*tf, nullptr, &half);
  uint32_t brightest = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      const uint32_t p = black.getPixel32(x, y);
      ASSERT_EQ(p >> 24, 0xFFu);
      brightest = std::max(brightest, p & 0xFF);
    }
  }
  EXPECT_NEAR(double(brightest), 128, 2);
}

TEST_F(TrueTypeFieldTest, TextColourIsTheFormatsColour) {
  auto tf = field("x", 16, 0x112233);
  EXPECT_EQ(tf->textColor(), 0x112233u);
  // The top byte is dropped: 0xFFABCDEF becomes 0xABCDEF. The colour is stored in the default
  // format and survives a later setText.
  tf->setTextColor(0xFFABCDEF);
  EXPECT_EQ(tf->textColor(), 0xABCDEFu);
  EXPECT_EQ(tf->defaultTextFormat().color, 0xABCDEFu);
  tf->setText("y");
  EXPECT_EQ(tf->textColor(), 0xABCDEFu);
}

}  // namespace
