/*
 * Tests Convert's conversions between text, numbers and booleans. tostring is checked for ints,
 * reals, booleans, nulls and strings. toint is checked on text, with leading whitespace, hex
 * prefixes and saturation at the int limits, and on reals against a 15-digit round trip. tofloat
 * is checked for what it reads and for NaN when no number is found. All of them must ignore a
 * process locale whose decimal point is a comma; when no such locale is installed, one is made
 * with localedef.
 */
#include "lanthorn/Convert.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace Convert = lanthorn::Convert;

TEST(Convert, TostringForms) {
  EXPECT_EQ(Convert::tostring(16777215), "16777215");
  EXPECT_EQ(Convert::tostring(-42), "-42");
  EXPECT_EQ(Convert::tostring(0.1), "0.1");
  EXPECT_EQ(Convert::tostring(1e21), "1e+21");
  EXPECT_EQ(Convert::tostring(2.5), "2.5");
  EXPECT_EQ(Convert::tostring(100.0), "100");
  // Reals are written with 15 significant digits, so 1/3 gives fifteen 3s; from 1e15 up the
  // exponent form takes over, while 1e14 stays plain.
  EXPECT_EQ(Convert::tostring(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(Convert::tostring(1e15), "1e+15");
  EXPECT_EQ(Convert::tostring(1e14), "100000000000000");
  EXPECT_EQ(Convert::tostring(5e-05), "5e-05");
  EXPECT_EQ(Convert::tostring(0.0001), "0.0001");
  EXPECT_EQ(Convert::tostring(true), "true");
  EXPECT_EQ(Convert::tostring(false), "false");
  EXPECT_EQ(Convert::tostring(nullptr), "null");
  EXPECT_EQ(Convert::tostring(static_cast<const char*>(nullptr)), "null");
  EXPECT_EQ(Convert::tostring("text"), "text");
  EXPECT_EQ(Convert::tostring(std::string("abc")), "abc");
  // Values that are not finite never read back as a number's beginning digit or sign-digit.
  for (double v : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    const std::string s = Convert::tostring(v);
    ASSERT_FALSE(s.empty());
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(s[0])));
    EXPECT_FALSE(s.size() > 1 && (s[0] == '-' || s[0] == '+') &&
                 std::isdigit(static_cast<unsigned char>(s[1])));
  }
}

TEST(Convert, TointOfTexts) {
  // Hex is read only when the text starts with 0x: " 0x1F" gives 0 where " 7" gives 7. Hex beyond
  // 32 bits gives -1, as 0xFFFFFFFF does, while decimal text saturates at the int limits.
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12abc", 12},
      {" 7", 7},
      {"0x1F", 31},
      {" 0x1F", 0},
      {"0X1f", 31},
      {"0x", 0},
      {"0xg", 0},
      {"0xFFFFFFFF", -1},
      {"0x123456789", -1},
      {"0x80000000", -2147483647 - 1},
      {"", 0},
      {"abc", 0},
      {"true", 0},
      {"2147483648", 2147483647},
      {"-2147483649", -2147483647 - 1},
      {"99999999999999999999", 2147483647},
      {"-12.9", -12},
      {"+5", 5},
      {"\t\n\v\f\r 8", 8},
      {"- 5", 0},
      {"1x0x5", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert::toint(c.text), c.value) << c.text;
  // A null C string and nullptr both give 0, as does the boolean true.
  EXPECT_EQ(Convert::toint(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(Convert::toint(nullptr), 0);
  EXPECT_EQ(Convert::toint(true), 0);
}

// toint of a real is the whole part of the real's 15-digit text form: checked against that
// round trip on whole numbers, numbers a hair off a whole one and numbers in between, at every
// magnitude up to beyond the int range.
TEST(Convert, TointMatchesTheFifteenDigitText) {
  // The reference: 14 digits after the point in scientific form (15 significant digits), read
  // back, truncated toward zero, then clamped to int. For example, 2.9999999999999996 prints as
  // 3.00000000000000e+00 and gives 3.
  auto byText = [](double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double rounded = v;
    std::from_chars(buf, res.ptr, rounded, std::chars_format::scientific);
    rounded = std::trunc(rounded);
    if (rounded >= 2147483647.0) return std::numeric_limits<int>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
  };
  // A fixed seed keeps every run on the same values.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  int checked = 0;
  // Scales grow by 3.7 from 1e-7 past 1e11, about 32 of them, so bases reach beyond the int range.
  // 32 scales times 400 bases times 10 offsets times 4 values is about 512000 checks.
  for (double scale = 1e-7; scale < 1e11; scale *= 3.7) {
    for (int i = 0; i < 400; ++i) {
      const double base = std::floor(unit(rng) * scale);
      // Offsets within 1e-5 of a whole number, and the 5e-15 ones that 15 digits round away, probe
      // where truncation and rounding part; 0.5 and random fractions cover values in between.
      const double offsets[] = {0,      unit(rng),         1e-5, -1e-5, 1.0001e-5, 1 - 1e-5, 5e-15,
                                -5e-15, 1e-12 * unit(rng), 0.5};
      for (double off : offsets) {
        // Each value is checked with its negation and both of its neighbouring doubles, toward
        // zero and away from it.
        for (double v : {base + off, -(base + off), std::nextafter(base + off, 0.0),
                         std::nextafter(base + off, 1e300)}) {
          // Seventeen digits print the exact double that failed.
          ASSERT_EQ(Convert::toint(v), byText(v)) << std::setprecision(17) << v;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

TEST(Convert, TointOfNumbers) {
  const struct {
    double value;
    int expected;
  } cases[] = {
      {3.99, 3},
      {-3.99, -3},
      {2.9999999999999996, 3},  // rounds to 3 within 15 digits
      {12.7, 12},
      {384.0000000000001, 384},
      {1.5e15, 2147483647},  // exponent forms are read as the whole value
      {-1.5e15, -2147483647 - 1},
      {5e-05, 0},
      {-5e-05, 0},
      {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {1e300, 2147483647},
      {std::nan(""), 0},
      {INFINITY, 0},
      {-INFINITY, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert::toint(c.value), c.expected) << c.value;
  // Integer inputs convert exactly inside the int range; 64-bit and unsigned values past it
  // saturate. Not-finite reals give 0, where 1e300 saturates.
  EXPECT_EQ(Convert::toint(16777215), 16777215);
  EXPECT_EQ(Convert::toint(5000000000LL), 2147483647);
  EXPECT_EQ(Convert::toint(-5000000000LL), -2147483647 - 1);
  EXPECT_EQ(Convert::toint(4294967295u), 2147483647);
}

TEST(Convert, Tofloat) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12abc", 12},
      {" 7", 7},
      {".5", 0.5},
      {"-1.5e3x", -1500},
      {"1e", 1},
      {"0x1F", 31},
      {"0x1.8p1", 3},
      {"0x", 0},
      {"+2", 2},
      {"inf", INFINITY},
      {"-Infinity", -INFINITY},
      {"1e999", INFINITY},
      {"3,5", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert::tofloat(c.text), c.value) << c.text;
  // Text with no number, including a spelled-out nan, gives NaN.
  for (const char* text : {"", "abc", "e5", "nan", "-NaN", ".", "-"}) {
    EXPECT_TRUE(std::isnan(Convert::tofloat(text))) << text;
  }
  EXPECT_TRUE(std::isnan(Convert::tofloat(static_cast<const char*>(nullptr))));
}

namespace {

// A locale with a decimal comma made with localedef in a folder of its own, found through
// LOCPATH while the object lives: for machines where scripts/setup has not installed one.
class MadeLocale {
 public:
  MadeLocale() {
    // The locale is made first and LOCPATH is pointed at its folder afterwards, so setlocale finds
    // it there.
    std::filesystem::create_directories(folder_);
    const std::string command = "localedef -c -i de_DE -f UTF-8 '" +
                                (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // localedef may warn (and exit non-zero) while still writing a usable locale.
    [[maybe_unused]] const int status = std::system(command.c_str());
    path_.emplace("LOCPATH", folder_.string());
  }
  // LOCPATH is restored before the folder is removed. The error_code overload keeps a failed
  // removal from throwing out of the destructor.
  ~MadeLocale() {
    path_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  // Two copies would both remove the same folder.
  MadeLocale(const MadeLocale&) = delete;
  MadeLocale& operator=(const MadeLocale&) = delete;

 private:
  // The process id in the name keeps concurrent test processes apart.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("quorlen-locale-" + std::to_string(getpid()));
  // Held in an optional, so LOCPATH is set only after localedef has run and can be restored first
  // in the destructor.
  std::optional<testsupport::ScopedEnv> path_;
};

// Tries German and French names in both spellings of the UTF-8 codeset. On success the process
// locale is left changed, for the caller to restore.
bool setcommalocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name)) return true;
  }
  return false;
}

}  // namespace

// Reading and writing numbers must not follow a process locale with a decimal comma.
TEST(Convert, NumbersIgnoreTheProcessLocale) {
  // Copied because the string setlocale returns may be overwritten by the next call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::optional<MadeLocale> made;
  // An installed locale is tried first; one is made only when none is found.
  bool found = setcommalocale();
  if (!found) {
    made.emplace();
    found = setcommalocale();
  }
  if (!found) GTEST_SKIP() << "no locale with a decimal comma installed, and localedef made none";
  // Reading the decimal point while the locale is active shows that it took effect.
  const std::string point = std::localeconv()->decimal_point;
  const double half = Convert::tofloat("0.5");
  const double comma = Convert::tofloat("3,5");
  const std::string text = Convert::tostring(2.5);
  const int truncated = Convert::toint(3.99);
  // Every result is captured before the original locale is restored, so the checks and later tests
  // run without the comma locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(point, ",");
  EXPECT_EQ(half, 0.5);
  // "3,5" reads as 3: the comma is not taken as a decimal point.
  EXPECT_EQ(comma, 3.0);
  EXPECT_EQ(text, "2.5");
  EXPECT_EQ(truncated, 3);
}
