#include "lanthorn/bitmapFont/BitmapTextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "tests/support/FontFixture.h"

using lanthorn::bitmapFont::BitmapFont;
using lanthorn::bitmapFont::BitmapFontPtr;
using lanthorn::bitmapFont::BitmapGlyphCollection;
using lanthorn::bitmapFont::BitmapTextField;
using lanthorn::bitmapFont::TextBorderStyle;
using platform::BitmapData;
using platform::BitmapDataPtr;

namespace {

using Lines = std::vector<std::string>;

// A field that records what its cycle does and lets the tests see inside.
class Probe : public BitmapTextField {
 public:
  using BitmapTextField::BitmapTextField;
  using BitmapTextField::splitLineIntoWords;

  struct Blit {
    std::string line;
    const BitmapGlyphCollection* set;
    int x, y;
    bool operator==(const Blit&) const = default;
  };
  std::vector<Blit> blits;
  int textUpdates = 0, graphicUpdates = 0, textGlyphUpdates = 0, borderGlyphUpdates = 0;

  void resetCounts() {
    blits.clear();
    textUpdates = graphicUpdates = textGlyphUpdates = borderGlyphUpdates = 0;
  }
  int updates() const {
    return textUpdates + graphicUpdates + textGlyphUpdates + borderGlyphUpdates;
  }

  const BitmapGlyphCollection* textSet() const { return textGlyphs.get(); }
  const BitmapGlyphCollection* borderSet() const { return borderGlyphs.get(); }
  const std::vector<double>& linesWidth() const { return _linesWidth; }
  const std::string& tabSpaces() const { return _tabSpaces; }
  int fieldWidth() const { return _fieldWidth; }
  int fieldHeight() const { return _fieldHeight; }
  bool pendingText() const { return _pendingTextChange; }
  const platform::Bitmap* child() const { return _bitmap.get(); }

  // The blits of the border passes: those not made with the text set.
  std::vector<Blit> borderBlits() const {
    std::vector<Blit> result;
    for (const Blit& b : blits)
      if (b.set != textSet()) result.push_back(b);
    return result;
  }

 protected:
  void updateText() override {
    ++textUpdates;
    BitmapTextField::updateText();
  }
  void updateGraphic() override {
    ++graphicUpdates;
    blits.clear();
    BitmapTextField::updateGraphic();
  }
  void updateTextGlyphs() override {
    ++textGlyphUpdates;
    BitmapTextField::updateTextGlyphs();
  }
  void updateBorderGlyphs() override {
    ++borderGlyphUpdates;
    BitmapTextField::updateBorderGlyphs();
  }
  void blitLine(const std::string& line, const BitmapGlyphCollection* set, int left,
                int top) override {
    blits.push_back({line, set, left, top});
    BitmapTextField::blitLine(line, set, left, top);
  }
};

class BitmapTextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BitmapFont::clearFonts();
    fixture = testsupport::fixtureFont();
    builtin = BitmapFont::getDefaultFont();
  }
  void TearDown() override { BitmapFont::clearFonts(); }

  static std::set<uint32_t> colours(const BitmapData& pic) {
    std::set<uint32_t> result;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) result.insert(pic.getPixel32(x, y));
    return result;
  }

  BitmapFontPtr fixture;
  BitmapFontPtr builtin;
};

}  // namespace

// --- construction and properties ---

TEST_F(BitmapTextFieldTest, NewFieldHasOneEmptyLineAndItsDefaults) {
  Probe field(fixture);
  EXPECT_EQ(field.font(), fixture);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(field.lines(), Lines{""});
  EXPECT_EQ(field.numLines(), 1);
  EXPECT_EQ(field.textWidth(), 1);  // ceil(abs(minOffsetX) x size)
  EXPECT_EQ(field.textHeight(), 12);
  EXPECT_EQ(field.lineHeight(), 12);
  EXPECT_EQ(field.alignment(), "left");
  EXPECT_EQ(field.numSpacesInTab(), 4);
  EXPECT_EQ(field.tabSpaces(), "    ");
  EXPECT_EQ(field.textColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(field.useTextColor());
  EXPECT_EQ(field.borderStyle(), TextBorderStyle::NONE);
  EXPECT_EQ(field.borderColor(), 0xFF000000u);
  EXPECT_EQ(field.borderSize(), 1.0);
  EXPECT_EQ(field.borderQuality(), 0.0);
  EXPECT_EQ(field.shadowOffset.x, 1);
  EXPECT_EQ(field.shadowOffset.y, 1);
  EXPECT_TRUE(field.autoSize());
  EXPECT_TRUE(field.wordWrap());
  EXPECT_TRUE(field.wrapByWord());
  EXPECT_TRUE(field.multiLine());
  EXPECT_TRUE(field.updateImmediately());
  EXPECT_EQ(field.size(), 1.0);
  // The one child shows the picture; both glyph sets are ready.
  ASSERT_EQ(field.numChildren(), 1);
  EXPECT_EQ(field.getChildAt(0), field.child());
  EXPECT_EQ(field.child()->bitmapData, field.bitmapData());
  EXPECT_EQ(field.child()->pixelSnapping, "auto");
  EXPECT_EQ(field.bitmapData()->width(), 1);
  EXPECT_EQ(field.bitmapData()->height(), 12);
  ASSERT_NE(field.textSet(), nullptr);
  EXPECT_EQ(field.textSet()->color, BitmapGlyphCollection::kUntinted);
  ASSERT_NE(field.borderSet(), nullptr);
  EXPECT_EQ(field.borderSet()->color, 0xFF000000u);
}

TEST_F(BitmapTextFieldTest, WithoutAFontTheBuiltInFontIsUsed) {
  BitmapTextField field(nullptr, "Hi", "never", true);
  EXPECT_EQ(field.font(), builtin);
  EXPECT_EQ(field.lines(), Lines{"Hi"});
  EXPECT_TRUE(field.smoothing());
  EXPECT_EQ(field.bitmapData()->width(), 7);  // H 5 + i 2
  EXPECT_EQ(field.bitmapData()->height(), 7);
}

TEST_F(BitmapTextFieldTest, SettersAdjustTheirValues) {
  BitmapTextField field(fixture);
  EXPECT_EQ(field.set_size(-2), -2);
  EXPECT_EQ(field.size(), 2);
  EXPECT_EQ(field.set_letterSpacing(-3), 3);
  EXPECT_EQ(field.letterSpacing(), 3);
  EXPECT_EQ(field.set_lineSpacing(-4), 4);
  EXPECT_EQ(field.lineSpacing(), 4);
  EXPECT_EQ(field.set_borderQuality(5), 1);
  EXPECT_EQ(field.set_borderQuality(-1), 0);
  EXPECT_EQ(field.set_padding(-2), -2);
  EXPECT_EQ(field.set_numSpacesInTab(0), 0);
  EXPECT_EQ(field.numSpacesInTab(), 4);
  EXPECT_EQ(field.set_numSpacesInTab(2), 2);
  EXPECT_EQ(field.set_alignment("justify"), "justify");
  EXPECT_EQ(field.set_font(nullptr), nullptr);
  EXPECT_EQ(field.font(), fixture);
  EXPECT_EQ(field.set_width(0.5), 1);
  EXPECT_EQ(field.set_width(-7), 1);
}

TEST_F(BitmapTextFieldTest, EachSetterRedoesOnlyWhatItChanged) {
  struct Case {
    const char* name;
    std::function<void(Probe&)> set;
    int text, graphic, textGlyphs, borderGlyphs;
  };
  const Case cases[] = {
      {"text", [](Probe& f) { f.set_text("BA"); }, 1, 1, 0, 0},
      {"font", [&](Probe& f) { f.set_font(builtin); }, 1, 1, 1, 1},
      {"size", [](Probe& f) { f.set_size(2); }, 1, 1, 1, 1},
      {"textColor", [](Probe& f) { f.set_textColor(0xFF00FF00); }, 0, 1, 1, 0},
      {"useTextColor", [](Probe& f) { f.set_useTextColor(true); }, 0, 1, 1, 0},
      {"letterSpacing", [](Probe& f) { f.set_letterSpacing(1); }, 1, 1, 0, 0},
      {"lineSpacing", [](Probe& f) { f.set_lineSpacing(1); }, 0, 1, 0, 0},
      {"padding", [](Probe& f) { f.set_padding(1); }, 1, 1, 0, 0},
      {"numSpacesInTab", [](Probe& f) { f.set_numSpacesInTab(3); }, 1, 1, 0, 0},
      {"autoUpperCase", [](Probe& f) { f.set_autoUpperCase(true); }, 1, 1, 0, 0},
      {"wordWrap", [](Probe& f) { f.set_wordWrap(false); }, 1, 1, 0, 0},
      {"wrapByWord", [](Probe& f) { f.set_wrapByWord(false); }, 1, 1, 0, 0},
      {"autoSize", [](Probe& f) { f.set_autoSize(false); }, 1, 1, 0, 0},
      {"multiLine", [](Probe& f) { f.set_multiLine(false); }, 1, 1, 0, 0},
      {"alignment", [](Probe& f) { f.set_alignment("right"); }, 0, 1, 0, 0},
      {"background", [](Probe& f) { f.set_background(true); }, 0, 1, 0, 0},
      {"backgroundColor", [](Probe& f) { f.set_backgroundColor(0xFF102030); }, 0, 1, 0, 0},
      {"borderStyle", [](Probe& f) { f.set_borderStyle(TextBorderStyle::OUTLINE); }, 0, 1, 0, 1},
      {"borderColor", [](Probe& f) { f.set_borderColor(0xFFFF0000); }, 0, 1, 0, 1},
      {"borderSize without a border", [](Probe& f) { f.set_borderSize(3); }, 0, 0, 0, 0},
      {"borderQuality without a border", [](Probe& f) { f.set_borderQuality(0.5); }, 0, 0, 0, 0},
      {"width", [](Probe& f) { f.set_width(40); }, 1, 1, 0, 0},
      {"forceGraphicUpdate", [](Probe& f) { f.forceGraphicUpdate(); }, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe f(fixture, "AB");
    f.resetCounts();
    c.set(f);
    EXPECT_EQ(f.textUpdates, c.text);
    EXPECT_EQ(f.graphicUpdates, c.graphic);
    EXPECT_EQ(f.textGlyphUpdates, c.textGlyphs);
    EXPECT_EQ(f.borderGlyphUpdates, c.borderGlyphs);
  }
}

TEST_F(BitmapTextFieldTest, SettingTheCurrentValueRedoesNothing) {
  Probe field(fixture, "AB");
  field.set_borderStyle(TextBorderStyle::SHADOW);
  field.resetCounts();
  field.set_text("AB");
  field.set_font(fixture);
  field.set_size(1);
  field.set_size(-1);  // compared by its absolute value
  field.set_textColor(0xFFFFFFFF);
  field.set_letterSpacing(0);
  field.set_lineSpacing(0);
  field.set_padding(0);
  field.set_numSpacesInTab(4);
  field.set_numSpacesInTab(-1);
  field.set_alignment("left");
  field.set_background(false);
  field.set_borderStyle(TextBorderStyle::SHADOW);
  field.set_borderColor(0xFF000000);
  field.set_borderSize(1);
  field.set_borderQuality(-3);  // clamped to 0, the current value
  field.set_updateImmediately(true);
  field.set_width(field.width());
  EXPECT_EQ(field.updates(), 0);
  // With a border, reach and quality redraw the picture only.
  field.set_borderSize(2);
  field.set_borderQuality(1);
  EXPECT_EQ(field.graphicUpdates, 2);
  EXPECT_EQ(field.textUpdates + field.textGlyphUpdates + field.borderGlyphUpdates, 0);
}

TEST_F(BitmapTextFieldTest, LineSpacingIsComparedAsGiven) {
  Probe field(fixture, "A");
  field.set_lineSpacing(3);
  field.resetCounts();
  EXPECT_EQ(field.set_lineSpacing(-3), 3);  // differs from 3 as given, so it redraws
  EXPECT_EQ(field.graphicUpdates, 1);
}

TEST_F(BitmapTextFieldTest, PendingChangesWaitWhileUpdateImmediatelyIsOff) {
  Probe field(fixture, "A");
  const BitmapDataPtr before = field.bitmapData();
  field.set_updateImmediately(false);
  field.resetCounts();
  field.set_text("AAA");
  field.set_textColor(0xFFFF0000);
  field.set_useTextColor(true);
  EXPECT_EQ(field.updates(), 0);
  EXPECT_EQ(field.lines(), Lines{"A"});
  EXPECT_EQ(field.bitmapData(), before);
  field.checkPendingChanges();
  EXPECT_EQ(field.textUpdates, 1);
  EXPECT_EQ(field.textGlyphUpdates, 1);
  EXPECT_EQ(field.graphicUpdates, 1);
  EXPECT_EQ(field.lines(), Lines{"AAA"});
  EXPECT_NE(field.bitmapData(), before);  // a new size, a new picture
  EXPECT_TRUE(before->disposed());

  field.set_text("B");
  field.resetCounts();
  field.set_updateImmediately(true);  // runs what is pending at once
  EXPECT_EQ(field.textUpdates, 1);
  EXPECT_EQ(field.lines(), Lines{"B"});
}

TEST_F(BitmapTextFieldTest, BorderGlyphSetIsKeptWhileColourScaleAndFontMatch) {
  Probe field(fixture, "AB");
  const BitmapGlyphCollection* border = field.borderSet();
  field.set_borderStyle(TextBorderStyle::OUTLINE);
  field.set_borderStyle(TextBorderStyle::NONE);
  field.set_borderStyle(TextBorderStyle::SHADOW);
  EXPECT_EQ(field.borderSet(), border);
  field.set_borderColor(0xFF00FF00);
  EXPECT_NE(field.borderSet(), border);
  EXPECT_EQ(field.borderSet()->color, 0xFF00FF00u);
}

TEST_F(BitmapTextFieldTest, SmoothingGoesToTheChildAtOnceAndToGlyphsPreparedLater) {
  Probe field(fixture, "A");
  const BitmapGlyphCollection* set = field.textSet();
  EXPECT_TRUE(field.set_smoothing(true));
  EXPECT_TRUE(field.child()->smoothing);
  EXPECT_EQ(field.textSet(), set);  // no glyphs prepared for it
}

// --- layout and measuring ---

TEST_F(BitmapTextFieldTest, LinesFollowTheLineBreaks) {
  struct Case {
    std::string text;
    bool multiLine, upper;
    Lines lines;
  };
  const Case cases[] = {
      {"AB\nBA", true, false, {"AB", "BA"}}, {"AB\n", true, false, {"AB", ""}},
      {"\n\n", true, false, {"", "", ""}},   {"AB\nBA", false, false, {"AB"}},
      {"a\r\nb", true, false, {"a\r", "b"}}, {"abc xyz-é\nq", true, true, {"ABC XYZ-é", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BitmapTextField field(fixture);
    field.set_multiLine(c.multiLine);
    field.set_autoUpperCase(c.upper);
    field.set_text(c.text);
    EXPECT_EQ(field.lines(), c.lines);
    EXPECT_EQ(field.text(), c.text);
    EXPECT_EQ(field.numLines(), int(c.lines.size()));
  }
}

TEST_F(BitmapTextFieldTest, StringWidthsOnTheFixture) {
  // Fixture: minOffsetX -1, blank 3, A advance 6 (5 wide), B 5, f advance 4 but 6 wide,
  // j advance 3 at x offset -1 and 3 wide.
  struct Case {
    std::string text;
    double size;
    int letterSpacing, tab;
    double withStart, withoutStart;
  };
  const Case cases[] = {
      {"", 1, 0, 4, 1, 0},       {"A", 1, 0, 4, 7, 6},
      {"AA", 1, 0, 4, 13, 12},   {"AB", 1, 0, 4, 12, 11},    // the last glyph B: max(5, 0 + 4)
      {"f", 1, 0, 4, 7, 6},                                  // overhang: 6 beyond the advance 4
      {"ff", 1, 0, 4, 11, 10},                               // only the last glyph counts whole
      {"fA", 1, 0, 4, 11, 10},   {"j", 1, 0, 4, 4, 3},       // -1 + 3 = 2 stays under the advance 3
      {"A A", 1, 0, 4, 16, 15},  {"A\tA", 1, 0, 4, 25, 24},  // tab = ceil(3 x 4)
      {"A\tA", 1, 0, 2, 19, 18}, {"AA", 1, 2, 4, 15, 14},    // one spacing between two characters
      {"A", 1, 2, 4, 7, 6},                                  // none for one
      {"", 1, 2, 4, 1, 0},       {"Aé", 1, 2, 4, 9, 8},  // é has no glyph: 0, but takes its spacing
      {"é", 1, 0, 4, 1, 0},      {"A", 2, 0, 4, 14, 12},
      {"A", 1.5, 0, 4, 11, 9},    // start ceil(1.5); A ceil(9), reach ceil(7.5)
      {"f", 1.5, 0, 4, 11, 9},    // reach ceil(9) over advance ceil(6)
      {" ", 1.5, 0, 4, 7, 5},     // blank ceil(4.5)
      {"\t", 1.5, 0, 4, 22, 20},  // tab ceil(5 x 4)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " size " + std::to_string(c.size));
    BitmapTextField field(fixture);
    field.set_size(c.size);
    field.set_letterSpacing(c.letterSpacing);
    field.set_numSpacesInTab(c.tab);
    EXPECT_EQ(field.getStringWidth(c.text), c.withStart);
    EXPECT_EQ(field.getStringWidth(c.text, false), c.withoutStart);
  }
}

TEST_F(BitmapTextFieldTest, StringWidthsOnTheBuiltInFont) {
  struct Case {
    std::string text;
    double size;
    double width;
  };
  const Case cases[] = {
      {"A", 1, 5}, {"Hi!", 1, 9}, {"Mj", 1, 9}, {"a b", 1, 13}, {"A", 2, 10},
      {" ", 2, 6}, {"__", 1, 8},  {"`", 1, 0},  {"\\", 1, 4},   {"A\tB", 1, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BitmapTextField field(builtin);
    field.set_size(c.size);
    EXPECT_EQ(field.getStringWidth(c.text), c.width);
    EXPECT_EQ(field.getStringWidth(c.text, false), c.width);  // no start offset in this font
  }
}

TEST_F(BitmapTextFieldTest, TextWidthAndHeightCoverEveryLine) {
  Probe field(fixture, "A\nAA\n");
  EXPECT_EQ(field.textWidth(), 13);
  EXPECT_EQ(field.linesWidth(), (std::vector<double>{7, 13, 1}));
  EXPECT_EQ(field.getLineWidth(1), 13);
  EXPECT_EQ(field.getLineWidth(3), 0);
  EXPECT_EQ(field.getLineWidth(-1), 0);
  EXPECT_EQ(field.textHeight(), 36);
  field.set_lineSpacing(3);
  EXPECT_EQ(field.textHeight(), 42);  // (12 + 3) x 3 - 3
  EXPECT_EQ(field.bitmapData()->height(), 42);
  field.set_size(1.5);
  EXPECT_EQ(field.lineHeight(), 18);
  EXPECT_EQ(field.textHeight(), 60);
  field.set_padding(2);
  EXPECT_EQ(field.bitmapData()->width(), int(field.textWidth()) + 4);
  EXPECT_EQ(field.bitmapData()->height(), 64);
}

TEST_F(BitmapTextFieldTest, AutoSizeNeverWrapsAndFollowsTheWidestLine) {
  BitmapTextField field(fixture, "AAAA AAAA AAAA");
  field.set_padding(3);
  EXPECT_EQ(field.lines(), Lines{"AAAA AAAA AAAA"});
  EXPECT_EQ(field.bitmapData()->width(), 1 + 12 * 6 + 2 * 3 + 3 * 2);
}

TEST_F(BitmapTextFieldTest, ANothingToMeasureTextKeepsAOnePixelPicture) {
  struct Case {
    std::string text;
    int padding;
    int width, height;
  };
  const Case cases[] = {
      {"\n\n", 0, 1, 21},  // only line breaks
      {"ééé", 0, 1, 7},    // only glyphs the font lacks
      {"A", -5, 1, 1},     // a negative padding: 5 - 10 and 7 - 10
      {"", -1, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Probe field(builtin);
    field.set_padding(c.padding);
    field.set_text(c.text);
    EXPECT_EQ(field.bitmapData()->width(), c.width);
    EXPECT_EQ(field.bitmapData()->height(), c.height);
    EXPECT_EQ(field.fieldWidth(), c.width);
    EXPECT_EQ(field.fieldHeight(), c.height);
  }
}

TEST_F(BitmapTextFieldTest, SingleLineFieldWithNothingLeftAfterWrappingHoldsNoLine) {
  Probe field(builtin);
  field.set_autoSize(false);
  field.set_multiLine(false);
  field.set_width(30);
  field.set_text("\n");
  EXPECT_EQ(field.numLines(), 0);
  EXPECT_EQ(field.textWidth(), 0);
  EXPECT_EQ(field.textHeight(), 0);
  EXPECT_EQ(field.bitmapData()->width(), 30);
  EXPECT_EQ(field.bitmapData()->height(), 1);
  field.set_lineSpacing(4);  // -4 as the text height
  EXPECT_EQ(field.bitmapData()->height(), 1);
}

TEST_F(BitmapTextFieldTest, FixedWidthFieldTakesItsHeightFromItsLines) {
  Probe field(builtin, "well-known fact");
  field.set_autoSize(false);
  EXPECT_EQ(field.set_width(30), 30);
  EXPECT_EQ(field.bitmapData()->width(), 30);
  EXPECT_EQ(field.lines(), (Lines{"well-", "known ", "fact"}));
  EXPECT_EQ(field.bitmapData()->height(), 21);
  field.resetCounts();
  field.set_width(30.9);  // the width it shows already
  EXPECT_EQ(field.updates(), 0);
  field.set_autoSize(true);  // the text's width again
  EXPECT_EQ(field.bitmapData()->width(), int(field.textWidth()));
}

// --- wrapping and cutting ---

TEST_F(BitmapTextFieldTest, SplitsLinesIntoWordsAndBlankRuns) {
  struct Case {
    std::string line;
    Lines words;
  };
  const Case cases[] = {
      {"well-known  fact", {"well-", "known", "  ", "fact"}},
      {"", {}},
      {"a - b", {"a", " ", "-", " ", "b"}},
      {"-x", {"-", "x"}},
      {" \tx--", {" \t", "x-", "-"}},
      {"tab\there ", {"tab", "\t", "here", " "}},
      {"né-é", {"né-", "é"}},
  };
  Probe field(builtin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Lines words;
    field.splitLineIntoWords(c.line, words);
    EXPECT_EQ(words, c.words);
  }
}

TEST_F(BitmapTextFieldTest, WrapsByWord) {
  // Built-in font, no start offset: "well-" 19, "known" 26, two blanks 6, "fact" 17.
  struct Case {
    std::string text;
    int width, padding, letterSpacing;
    Lines lines;
  };
  const Case cases[] = {
      {"well-known  fact", 200, 0, 0, {"well-known  fact"}},
      {"well-known  fact", 52, 0, 0, {"well-known  ", "fact"}},    // a blank run that fits stays
      {"well-known  fact", 50, 0, 0, {"well-known", "fact"}},      // one that does not is dropped
      {"well-known  fact", 30, 0, 0, {"well-", "known", "fact"}},  // breaks after the hyphen
      {"well-known  fact", 10, 0, 0, {"well-", "known", "fact"}},  // too-wide words stand alone
      {"well-known  fact", 56, 3, 0, {"well-known", "fact"}},      // padding narrows the width
      {"ab cd", 14, 0, 0, {"ab ", "cd"}},
      {"ab cd", 14, 0, 1, {"ab", "cd"}},      // 9 + 1 + 3 + 1 = 14, then the blank run
      {"  ab", 5, 0, 0, {"", "ab"}},          // a leading blank run that does not fit: empty line
      {"ab\n\ncd", 100, 0, 0, {"ab", "cd"}},  // empty source lines disappear
      {"", 100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    BitmapTextField field(builtin);
    field.set_autoSize(false);
    field.set_width(c.width);
    field.set_padding(c.padding);
    field.set_letterSpacing(c.letterSpacing);
    field.set_text(c.text);
    EXPECT_EQ(field.lines(), c.lines);
  }
}

TEST_F(BitmapTextFieldTest, WrapsByCharacter) {
  struct Case {
    std::string text;
    int width, letterSpacing;
    Lines lines;
  };
  const Case cases[] = {
      {"well-known  fact", 20, 0, {"well-", "kno", "wn  ", "fact"}},
      {"well-known  fact", 12, 0, {"we", "ll-", "kn", "ow", "n  ", "fa", "ct"}},
      {"ab  cd", 12, 0, {"ab", "cd"}},  // a blank that does not fit ends the line, its run goes
      {"  x", 2, 0, {"", "x"}},
      {"MMM", 3, 0, {"M", "M", "M"}},  // a character wider than the field takes a line
      {"abc", 11, 1, {"ab", "c"}},     // the tested character's own spacing is not counted
      {"a\n\nb", 40, 0, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    BitmapTextField field(builtin);
    field.set_autoSize(false);
    field.set_wrapByWord(false);
    field.set_width(c.width);
    field.set_letterSpacing(c.letterSpacing);
    field.set_text(c.text);
    EXPECT_EQ(field.lines(), c.lines);
  }
}

TEST_F(BitmapTextFieldTest, CutsLongLines) {
  struct Case {
    std::string text;
    int width, letterSpacing;
    Lines lines;
  };
  const Case cases[] = {
      {"well-known  fact", 20, 0, {"well-k"}},  // up to and including the crossing character
      {"fact", 20, 0, {"fact"}},                // a line that fits is kept whole
      {"well-known\n\nfact\n", 20, 0, {"well-k", "fact"}},
      {"abc", 11, 1, {"ab"}},  // here the spacing is part of the test
      {"", 20, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    BitmapTextField field(builtin);
    field.set_autoSize(false);
    field.set_wordWrap(false);
    field.set_width(c.width);
    field.set_letterSpacing(c.letterSpacing);
    field.set_text(c.text);
    EXPECT_EQ(field.lines(), c.lines);
  }
}

TEST_F(BitmapTextFieldTest, WrappingMeasuresUnrounded) {
  // At size 1.5 "AB" on the fixture is 1.5 + 9 + 7.5 = 18 unrounded; getStringWidth rounds
  // every step up to 2 + 9 + 8 = 19.
  BitmapTextField field(fixture);
  field.set_size(1.5);
  field.set_autoSize(false);
  field.set_width(18);
  field.set_text("AB");
  EXPECT_EQ(field.lines(), Lines{"AB"});
  EXPECT_EQ(field.getStringWidth("AB"), 19);
  field.set_wordWrap(false);
  EXPECT_EQ(field.lines(), Lines{"AB"});
  field.set_width(17);
  EXPECT_EQ(field.lines(), Lines{"AB"});  // cut after B: B crossed the width
  field.set_wordWrap(true);
  field.set_wrapByWord(false);
  EXPECT_EQ(field.lines(), (Lines{"A", "B"}));
}

// --- rendering ---

TEST_F(BitmapTextFieldTest, TextInAColourHoldsOnlyThatColourAndTransparency) {
  BitmapTextField field(fixture);
  field.set_textColor(0xFF00C000);
  field.set_useTextColor(true);
  field.set_text("AB f\nj-W");
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0, 0xFF00C000}));
  // A at the start offset 1, one row down; B after A's advance 6.
  EXPECT_EQ(field.bitmapData()->getPixel32(1, 1), 0xFF00C000u);
  EXPECT_EQ(field.bitmapData()->getPixel32(5, 6), 0xFF00C000u);
  EXPECT_EQ(field.bitmapData()->getPixel32(6, 1), 0u);
  EXPECT_EQ(field.bitmapData()->getPixel32(7, 1), 0xFF00C000u);
  EXPECT_EQ(field.bitmapData()->getPixel32(1, 0), 0u);

  // Without its alpha byte the colour draws nothing.
  field.set_textColor(0x00C000);
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0}));
}

TEST_F(BitmapTextFieldTest, BackgroundFillsThePicture) {
  BitmapTextField field(fixture, "A");
  field.set_backgroundColor(0xFF203040);
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0, 0xFFFFFFFF}));
  field.set_background(true);
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0xFF203040, 0xFFFFFFFF}));
  EXPECT_EQ(field.bitmapData()->getPixel32(0, 0), 0xFF203040u);
  field.set_size(0);  // sized and filled, but no glyph
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0xFF203040}));
}

TEST_F(BitmapTextFieldTest, OutlineRingsAtThePartsDistances) {
  struct Case {
    double size, quality;
    std::vector<int> rings;
  };
  const Case cases[] = {
      {1, 0, {1}},
      {3, 1, {1, 2, 3}},
      {3, 0.5, {3}},
      {2.5, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.quality));
    Probe field(fixture, "AB");
    field.set_padding(4);
    field.set_borderStyle(TextBorderStyle::OUTLINE);
    field.set_borderSize(c.size);
    field.set_borderQuality(c.quality);
    field.forceGraphicUpdate();
    const int x = 1 + 4, y = 4;
    std::vector<Probe::Blit> expected;
    for (int e : c.rings) {
      for (auto [dx, dy] :
           {std::pair{-e, -e}, {0, -e}, {e, -e}, {-e, 0}, {e, 0}, {-e, e}, {0, e}, {e, e}}) {
        expected.push_back({"AB", field.borderSet(), x + dx, y + dy});
      }
    }
    EXPECT_EQ(field.borderBlits(), expected);
    ASSERT_FALSE(field.blits.empty());
    EXPECT_EQ(field.blits.back(), (Probe::Blit{"AB", field.textSet(), x, y}));
  }
}

TEST_F(BitmapTextFieldTest, FastOutlineAndShadowCopies) {
  Probe field(fixture, "A");
  field.set_padding(4);
  field.setBorderStyle(TextBorderStyle::OUTLINE_FAST, 0xFFFF0000, 2, 1);
  const auto* border = field.borderSet();
  const int x = 5, y = 4;
  EXPECT_EQ(field.borderBlits(), (std::vector<Probe::Blit>{{"A", border, x - 1, y - 1},
                                                           {"A", border, x + 1, y - 1},
                                                           {"A", border, x - 1, y + 1},
                                                           {"A", border, x + 1, y + 1},
                                                           {"A", border, x - 2, y - 2},
                                                           {"A", border, x + 2, y - 2},
                                                           {"A", border, x - 2, y + 2},
                                                           {"A", border, x + 2, y + 2}}));

  // The initial shadow: offset (1, 1), quality 0: one copy.
  Probe plain(fixture, "A");
  plain.set_borderStyle(TextBorderStyle::SHADOW);
  EXPECT_EQ(plain.borderBlits(), (std::vector<Probe::Blit>{{"A", plain.borderSet(), 2, 1}}));

  // setBorderStyle with a shadow of size 2 and quality 1: four copies, rows outside.
  field.setBorderStyle(TextBorderStyle::SHADOW, 0xFFFF0000, 2);
  EXPECT_EQ(field.shadowOffset.x, 2);
  EXPECT_EQ(field.shadowOffset.y, 2);
  EXPECT_EQ(field.borderBlits(), (std::vector<Probe::Blit>{{"A", border, x + 1, y + 1},
                                                           {"A", border, x + 2, y + 1},
                                                           {"A", border, x + 1, y + 2},
                                                           {"A", border, x + 2, y + 2}}));

  // A negative offset moves the copies up and to the left.
  field.shadowOffset = {-2, -1};
  field.forceGraphicUpdate();
  EXPECT_EQ(field.borderBlits(),
            (std::vector<Probe::Blit>{{"A", border, x - 1, y - 1}, {"A", border, x - 2, y - 1}}));
}

TEST_F(BitmapTextFieldTest, OutlinePixelsSurroundTheTextAndStayUnderIt) {
  BitmapTextField ring(fixture);
  ring.set_padding(1);
  ring.setBorderStyle(TextBorderStyle::OUTLINE, 0xFFFF0000, 1, 1);
  ring.set_text("A");
  const BitmapData& pic = *ring.bitmapData();
  EXPECT_EQ(colours(pic), (std::set<uint32_t>{0, 0xFFFF0000, 0xFFFFFFFF}));
  // A covers (2..6, 2..7); its ring (1..7, 1..8).
  EXPECT_EQ(pic.getPixel32(1, 1), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(7, 8), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(4, 1), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(pic.getPixel32(0, 0), 0u);

  // Two lines with one ring at distance 8: the second line's copy moved up reaches rows 6 to
  // 11, over the first line's text (rows 2 to 7), which is drawn after every border.
  BitmapTextField two(fixture);
  two.set_padding(1);
  two.setBorderStyle(TextBorderStyle::OUTLINE, 0xFFFF0000, 8, 0.125);
  two.set_text("A\nA");
  const BitmapData& both = *two.bitmapData();
  for (int y = 2; y <= 7; ++y)
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(both.getPixel32(x, y), 0xFFFFFFFFu) << x << "," << y;
  EXPECT_EQ(both.getPixel32(2, 8), 0xFFFF0000u);
  EXPECT_EQ(both.getPixel32(2, 14), 0xFFFFFFFFu);
}

TEST_F(BitmapTextFieldTest, AlignmentPlacesEveryLine) {
  struct Case {
    const char* alignment;
    int x0, x1;  // the two lines' left edges
  };
  // Width 40, padding 3, start offset 1; line widths 7 ("A") and 13 ("AA").
  const Case cases[] = {
      {"left", 1 + 3, 1 + 3},
      {"center", 1 + 16, 1 + 13},  // (40 - w) / 2, no padding
      {"right", 1 + 40 - 7 - 3, 1 + 40 - 13 - 3},
      {"justify", 1 + 3, 1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    Probe field(fixture);
    field.set_autoSize(false);
    field.set_width(40);
    field.set_padding(3);
    field.set_lineSpacing(2);
    field.set_alignment(c.alignment);
    field.set_text("A\nAA");
    EXPECT_EQ(field.blits, (std::vector<Probe::Blit>{{"A", field.textSet(), c.x0, 3},
                                                     {"AA", field.textSet(), c.x1, 3 + 14}}));
    // The first A's top left pixel lands one row below its line's top.
    EXPECT_EQ(field.bitmapData()->getPixel32(c.x0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(field.bitmapData()->getPixel32(c.x0 - 1, 4), 0u);
  }
}

TEST_F(BitmapTextFieldTest, DrawingUsesTruncatedSpacesAndPreparedAdvances) {
  // At size 1.5: blank trunc(4.5) = 4, tab 4 x 4, glyph advance ceil(9) = 9, start trunc(1.5).
  BitmapTextField field(fixture);
  field.set_size(1.5);
  field.set_text("A A\tA");
  const BitmapData& pic = *field.bitmapData();
  const int y = 2;  // ceil(1 x 1.5)
  EXPECT_EQ(pic.getPixel32(1, y), 0xFFFFFFFFu);
  EXPECT_EQ(pic.getPixel32(1 + 9 + 4 - 1, y), 0u);
  EXPECT_EQ(pic.getPixel32(1 + 9 + 4, y), 0xFFFFFFFFu);
  EXPECT_EQ(pic.getPixel32(1 + 9 + 4 + 9 + 16 - 1, y), 0u);
  EXPECT_EQ(pic.getPixel32(1 + 9 + 4 + 9 + 16, y), 0xFFFFFFFFu);
}

TEST_F(BitmapTextFieldTest, TabStopsFollowTheTabWidth) {
  // "A\tA" on the fixture: the second A is drawn after the start offset, A's advance and a tab
  // of the given width in drawn blanks (trunc(3 x size) each); the picture is as wide as the
  // measured text, whose tab is ceil(ceil(3 x size) x width).
  struct Case {
    int tab;
    double size;
    int secondA;  // first column of the second A
    int width;    // width of the picture
  };
  const Case cases[] = {
      {1, 1, 10, 16},   {2, 1, 13, 19},   {4, 1, 19, 25},   {7, 1, 28, 34},
      {1, 1.5, 14, 25}, {2, 1.5, 18, 30}, {7, 1.5, 38, 55}, {7, 2, 56, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + " size " + std::to_string(c.size));
    BitmapTextField field(fixture);
    field.set_size(c.size);
    field.set_numSpacesInTab(c.tab);
    field.set_text("A\tA");
    const BitmapData& pic = *field.bitmapData();
    EXPECT_EQ(pic.width(), c.width);
    // A's top row: the second lit run along it starts at the second A.
    const int row = int(std::ceil(c.size));
    std::vector<int> runStarts;
    for (int x = 0; x < pic.width(); ++x) {
      const bool lit = pic.getPixel32(x, row) != 0;
      const bool before = x > 0 && pic.getPixel32(x - 1, row) != 0;
      if (lit && !before) runStarts.push_back(x);
    }
    ASSERT_EQ(runStarts.size(), 2u);
    EXPECT_EQ(runStarts[1], c.secondA);
  }
}

TEST_F(BitmapTextFieldTest, WrappingAndCuttingMeasureTabsByTheTabWidth) {
  // A fixed width of 20 with the start offset 1: "A" is 6 and a tab 3 x the tab width, so
  // "A\tA" fits whole at width 2 (19) and not at width 7 (the tab alone reaches 28).
  struct Case {
    int tab;
    bool wordWrap, byWord;
    Lines lines;
  };
  const Case cases[] = {
      {2, true, true, {"A\tA"}},    {7, true, true, {"A", "A"}}, {2, true, false, {"A\tA"}},
      {7, true, false, {"A", "A"}}, {2, false, true, {"A\tA"}},  {7, false, true, {"A\t"}},
      {5, true, true, {"A", "A"}},  // 1 + 6 + 15 = 22
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + (c.wordWrap ? " wrap" : " cut") +
                 (c.byWord ? " by word" : " by character"));
    BitmapTextField field(fixture);
    field.set_autoSize(false);
    field.set_width(20);
    field.set_wordWrap(c.wordWrap);
    field.set_wrapByWord(c.byWord);
    field.set_numSpacesInTab(c.tab);
    field.set_text("A\tA");
    EXPECT_EQ(field.lines(), c.lines);
  }
}

TEST_F(BitmapTextFieldTest, AResizedFieldDrawsAsAFieldMadeAtItsNewSize) {
  // The border glyphs are made again for the new size, as are the text glyphs and the layout:
  // the picture is the one drawn by a field that was given the size before its outline.
  struct Case {
    double from, to;
  };
  const Case cases[] = {{1, 2}, {2, 1}, {1, 1.5}, {1.5, 3}, {3, 0.5}};
  auto make = [&](double size, bool sizeFirst) {
    auto field = std::make_unique<BitmapTextField>(fixture, "AB\nW");
    if (sizeFirst) field->set_size(size);
    field->set_padding(3);
    field->setBorderStyle(TextBorderStyle::OUTLINE, 0xFFFF0000, 1, 1);
    field->set_size(size);
    return field;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    auto resized = make(c.from, false);
    resized->set_size(c.to);
    auto fresh = make(c.to, true);
    const BitmapData& got = *resized->bitmapData();
    const BitmapData& want = *fresh->bitmapData();
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());
    EXPECT_EQ(colours(want), (std::set<uint32_t>{0, 0xFFFF0000, 0xFFFFFFFF}));
    int differ = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x)
        differ += got.getPixel32(x, y) != want.getPixel32(x, y);
    EXPECT_EQ(differ, 0);
  }
  // At size 2 the outline hugs the doubled A: A covers columns 5..14 and rows 5..16 (start
  // offset 2 and y offset 2, padding 3), its ring one pixel further out.
  auto field = make(1, false);
  field->set_size(2);
  const BitmapData& pic = *field->bitmapData();
  EXPECT_EQ(pic.getPixel32(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(pic.getPixel32(14, 16), 0xFFFFFFFFu);
  EXPECT_EQ(pic.getPixel32(4, 4), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(4, 17), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(15, 17), 0xFFFF0000u);
  EXPECT_EQ(pic.getPixel32(3, 10), 0u);
}

TEST_F(BitmapTextFieldTest, GlyphYOffsetsRoundUpAtFractionalSizes) {
  // The top row of a glyph is padding + ceil(yoffset x size), rounded toward +infinity: a
  // negative offset rounds toward 0, a positive one away from it.
  auto font = BitmapFont::create("yoffsets", testsupport::fixturePage());
  font->lineHeight = 12;
  font->spaceWidth = 3;
  font->addGlyphFrame('A', {0, 0, 5, 6}, 0, 1, 6);
  font->addGlyphFrame('j', {11, 0, 3, 7}, 0, 2, 3);
  font->addGlyphFrame('W', {15, 0, 9, 9}, 0, 3, 10);
  font->addGlyphFrame('n', {0, 0, 5, 6}, 0, -1, 6);
  struct Case {
    const char* text;
    double size;
    int top;  // first lit row, padding 4 included
  };
  const Case cases[] = {
      {"A", 1, 5},    {"A", 1.25, 6}, {"A", 1.5, 6}, {"A", 2.5, 7}, {"A", 0.5, 5}, {"j", 1.25, 7},
      {"j", 0.75, 6}, {"W", 1.25, 8}, {"W", 0.3, 5}, {"n", 1.5, 3}, {"n", 2.5, 2}, {"n", 0.5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size));
    BitmapTextField field(font);
    field.set_padding(4);
    field.set_size(c.size);
    field.set_text(c.text);
    const BitmapData& pic = *field.bitmapData();
    int top = -1;
    for (int y = 0; y < pic.height() && top < 0; ++y)
      for (int x = 0; x < pic.width(); ++x)
        if (pic.getPixel32(x, y) != 0) {
          top = y;
          break;
        }
    EXPECT_EQ(top, c.top);
  }
}

TEST_F(BitmapTextFieldTest, FieldDrawsAsADisplayObject) {
  BitmapTextField field(builtin, "Hi");
  field.set_textColor(0xFF0000FF);
  field.set_useTextColor(true);
  BitmapData target(20, 10, true, 0);
  platform::Matrix m;
  m.translate(3, 2);
  target.draw(field, &m);
  EXPECT_EQ(target.getPixel32(3, 2), 0xFF0000FFu);  // H's top left pixel
  EXPECT_EQ(target.getPixel32(2, 2), 0u);
}

TEST_F(BitmapTextFieldTest, DisposeReleasesEverythingAndMayRunTwice) {
  Probe field(fixture, "AB");
  const BitmapDataPtr picture = field.bitmapData();
  field.dispose();
  EXPECT_TRUE(picture->disposed());
  EXPECT_EQ(field.bitmapData(), nullptr);
  EXPECT_EQ(field.child(), nullptr);
  EXPECT_EQ(field.numChildren(), 0);
  EXPECT_EQ(field.textSet(), nullptr);
  EXPECT_EQ(field.borderSet(), nullptr);
  EXPECT_EQ(field.numLines(), 0);
  EXPECT_FALSE(field.updateImmediately());
  field.dispose();
  field.checkPendingChanges();  // nothing left to draw into
}

TEST_F(BitmapTextFieldTest, ExtremeBorderReachAndOddSizesStayWellDefined) {
  BitmapTextField field(fixture, "AB");
  field.setBorderStyle(TextBorderStyle::OUTLINE, 0xFFFF0000, 3e9, 1e-9);  // rings 1e9 apart
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0, 0xFFFFFFFF}));
  field.setBorderStyle(TextBorderStyle::SHADOW, 0xFFFF0000, -3e9, 1e-9);
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0, 0xFFFFFFFF}));
  field.set_size(std::nan(""));
  EXPECT_EQ(colours(*field.bitmapData()), (std::set<uint32_t>{0}));
}

// The field's own picture stops at its largest size while its measures count the whole text.
TEST(BitmapTextFieldPicture, StopsAtItsLargestSize) {
  lanthorn::bitmapFont::BitmapFont::clearFonts();
  BitmapTextField field(testsupport::fixtureFont(), "AB\nAB\nAB");
  const double wide = field.textWidth();
  const double high = field.textHeight();
  field.maxPictureWidth = 7;
  field.maxPictureHeight = 13;
  field.forceGraphicUpdate();
  EXPECT_EQ(field.bitmapData()->width(), 7);
  EXPECT_EQ(field.bitmapData()->height(), 13);
  EXPECT_EQ(field.textWidth(), wide);
  EXPECT_EQ(field.textHeight(), high);
  // Its top left part is what the whole picture showed there.
  EXPECT_EQ(field.bitmapData()->getPixel32(1, 1), 0xFFFFFFFFu);
  lanthorn::bitmapFont::BitmapFont::clearFonts();
}
