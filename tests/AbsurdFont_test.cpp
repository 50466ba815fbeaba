// A bitmap font whose description gives absurd sizes (advances, a blank, a line height or
// offsets of about a million pixels, or the 32-bit limits) loads and draws: no text makes a
// picture larger than the screen can show, and measuring still counts the whole text.

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "lanthorn/Input.h"
#include "lanthorn/Text.h"
#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/BitmapTextField.h"
#include "lanthorn/util/Fontclass.h"
#include "tests/support/FontFixture.h"
#include "tests/support/TextFixture.h"

namespace T = lanthorn::Text;
using lanthorn::bitmapFont::BitmapTextField;

namespace {

struct Absurd {
  const char* name;
  long long advance;     // of every letter
  long long space;       // of the blank
  long long lineHeight;  // in "common"
  long long yoffset;     // of every letter
  bool visible;          // the first letter of a text drawn at (5, 5) shows
  double widthOfAb;      // what "ab" measures, -1: not checked
};

void PrintTo(const Absurd& a, std::ostream* out) {
  *out << a.name;
}

// The five letters a to e as solid 8x10 blocks of the page, and the blank.
std::string description(const Absurd& a) {
  std::string chars;
  for (int i = 0; i < 5; ++i) {
    chars += "<char id=\"" + std::to_string('a' + i) + "\" x=\"" + std::to_string(8 * i) +
             "\" y=\"0\" width=\"8\" height=\"10\" xoffset=\"0\" yoffset=\"" +
             std::to_string(a.yoffset) + "\" xadvance=\"" + std::to_string(a.advance) + "\"/>";
  }
  chars += "<char id=\"32\" x=\"56\" y=\"0\" width=\"0\" height=\"0\" xadvance=\"" +
           std::to_string(a.space) + "\"/>";
  return std::string("<font><info face=\"") + a.name +
         "\" size=\"10\" bold=\"0\" italic=\"0\"/><common lineHeight=\"" +
         std::to_string(a.lineHeight) + "\"/><chars>" + chars + "</chars></font>";
}

class AbsurdFont : public testsupport::TextScreenTest,
                   public ::testing::WithParamInterface<Absurd> {};

TEST_P(AbsurdFont, DrawsWithinWhatTheScreenCanShow) {
  const Absurd& a = GetParam();
  const std::string folder = std::string("data/fonts/") + a.name + "/" + a.name;
  assets.addText(folder + ".fnt", description(a));
  platform::BitmapData page(64, 16, true, 0xFF000000);
  page.fillRect({0, 0, 40, 10}, 0xFFFFFFFF);
  assets.addPng(folder + "_0.png", page);
  assets.load();

  const int limit = T::picturelimit();
  EXPECT_EQ(limit, 441);  // the diagonal of the 384x216 screen, rounded up

  T::setfont(a.name, 1);
  T::display(5, 5, "abc", 0xFFFFFF);
  T::display(5, 5, "abc abc\nabcde", 0xFFFFFF);
  T::display(T::CENTER, T::CENTER, "abcde abcde abcde abcde abcde abcde abcde abcde", 0xFFFFFF);
  T::changesize(2);
  T::display(T::CENTER, 5, "abcde abcde", 0xFFFFFF);
  lanthorn::Input::keybuffer = "abcde abcde";
  T::input(T::CENTER, T::CENTER, "", 0xFFFFFF, 0xFFFFFF);
  T::drawstringinput();

  for (const platform::BitmapDataPtr& picture : T::cachedtext) {
    EXPECT_LE(picture->width(), limit);
    EXPECT_LE(picture->height(), limit);
  }
  const platform::BitmapDataPtr& field = T::currenttypeface()->tf_bitmap->bitmapData();
  EXPECT_LE(field->width(), limit);
  EXPECT_LE(field->height(), limit);
  if (a.visible) {
    EXPECT_GT(columnsOf(0xFFFFFF, 0, 20).count, 0);
  }
  T::changesize(1);
  if (a.widthOfAb >= 0) {
    EXPECT_EQ(T::len("ab"), a.widthOfAb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AbsurdFont, AbsurdFont,
    ::testing::Values(Absurd{"advances", 1000000, 3, 10, 0, true, 2000000},
                      Absurd{"blank", 8, 1000000, 10, 0, true, 16},
                      Absurd{"line_height", 8, 3, 1000000, 0, true, 16},
                      Absurd{"offsets", 8, 3, 10, 1000000, false, 16},
                      Absurd{"largest", INT_MAX, INT_MAX, INT_MAX, 0, true, -1},
                      Absurd{"smallest", INT_MIN, INT_MIN, INT_MIN, INT_MIN, false, -1}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
