/*
 * Pins down the lanthorn::S string helpers by example: substring search from a start index,
 * trimming, splitting at delimiters, text between brackets, removal and replacement, left, right,
 * letterat and mid with negative and out-of-range arguments, case change, splitting into fields or
 * UTF-8 characters, and number recognition. Each test is a list or table of inputs with the exact
 * result expected, and a failure prints the input that broke.
 */
#include "lanthorn/S.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace S = lanthorn::S;

// The empty part is found in any string, a part longer than the text never is, and a null text
// finds nothing, not even the empty part.
TEST(S, SearchRule) {
  EXPECT_TRUE(S::isinstring("abc", ""));
  EXPECT_FALSE(S::isinstring("abc", "abcd"));
  EXPECT_TRUE(S::isinstring("hello world", "o w"));
  EXPECT_FALSE(S::isinstring(static_cast<const char*>(nullptr), ""));
  const struct {
    const char* text;
    const char* part;
    int start, expected;
  } cases[] = {
      {"abcabc", "c", 3, 5}, {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4}, {"abc", "", 3, 3},
      {"abc", "", 4, -1},    {"abc", "c", 3, -1},    {"abc", "bcd", 0, -1},  {"", "", 0, 0},
  };
  // The start only moves where the search begins, and the result is still an index into the whole
  // text: "bc" in "abcabc" from 2 gives 4. The empty part is found at the start itself up to the
  // text's length (3 in "abc" gives 3) and gives -1 past it.
  for (const auto& c : cases) {
    EXPECT_EQ(S::positioninstring(c.text, c.part, c.start), c.expected)
        << c.text << " / " << c.part << " from " << c.start;
  }
  // With the start left at its default, a null text still gives -1 rather than failing.
  EXPECT_EQ(S::positioninstring(static_cast<const char*>(nullptr), "a"), -1);
}

TEST(S, TrimspacesRunsItsFourPassesInOrder) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"  hello \t", "hello "},  // the trailing blank pass ran before the trailing tab went
      {" \t x", " x"},           // blanks uncovered by a tab stay
      {"   ", ""},
      {"", ""},
      {"\t\t", ""},
      {"\tab c\t", "ab c"},
      {" a ", "a"},
  };
  // Each pass strips one kind of character from one side once: " \t x" loses its blank, then its
  // tab, and keeps the blank the tab uncovered.
  for (const auto& c : cases) EXPECT_EQ(S::trimspaces(c.in), c.out) << "[" << c.in << "]";
}

TEST(S, DelimiterHelpers) {
  EXPECT_EQ(S::getroot("a.b.c", "."), "a");
  EXPECT_EQ(S::getbranch("a.b.c", "."), "b.c");
  EXPECT_EQ(S::getlastbranch("a.b.c", "."), "c");
  // Whether the delimiter has two characters (even though "b." occurs in the text), is empty or is
  // absent, all three helpers hand the whole text back.
  for (const char* delimiter : {"b.", "", "x"}) {
    EXPECT_EQ(S::getroot("a.b.c", delimiter), "a.b.c");
    EXPECT_EQ(S::getbranch("a.b.c", delimiter), "a.b.c");
    EXPECT_EQ(S::getlastbranch("a.b.c", delimiter), "a.b.c");
  }
  // A delimiter at the very start or end gives an empty root or last branch, not the whole text.
  EXPECT_EQ(S::getroot(".x", "."), "");
  EXPECT_EQ(S::getlastbranch("x.", "."), "");
}

TEST(S, Getbetweenbrackets) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"x)y(z", ""}, {"a(b(c)d)e", "b(c)d"}, {"()", ""},          {"(", ""},
      {"", ""},      {"f(x)", "x"},          {"no brackets", ""}, {")(ab)", "ab"},
  };
  // The first "(" is matched with the ")" that closes it, so nesting is kept ("a(b(c)d)e" gives
  // "b(c)d"), a ")" before any "(" is ignored, and an unclosed "(" gives "".
  for (const auto& c : cases) EXPECT_EQ(S::getbetweenbrackets(c.in), c.out) << c.in;
}

TEST(S, RemovefromstringEndsForEveryDelimiter) {
  EXPECT_EQ(S::removefromstring("a-b-c", "-"), "abc");
  EXPECT_EQ(S::removefromstring("abc", "-"), "abc");
  EXPECT_EQ(S::removefromstring("abc", ""), "abc");
  // Pairs are removed left to right, so the lone "-" between "b" and "c" stays.
  EXPECT_EQ(S::removefromstring("a--b-c--", "--"), "ab-c");
  EXPECT_EQ(S::removefromstring("aabb", "ab"), "");  // what a removal joins is removed too
}

TEST(S, Replacechar) {
  EXPECT_EQ(S::replacechar("a|b"), "ab");
  EXPECT_EQ(S::replacechar("a.b", ".", "::"), "a::b");
  // A two-character search string leaves "a..b" as it was.
  EXPECT_EQ(S::replacechar("a..b", "..", "x"), "a..b");
}

TEST(S, SubstringRule) {
  EXPECT_EQ(S::left("hello", 2), "he");
  EXPECT_EQ(S::left("hello", -1), "hell");
  EXPECT_EQ(S::left("hello"), "h");
  EXPECT_EQ(S::left("hello", 9), "hello");
  EXPECT_EQ(S::right("hello", 2), "lo");
  EXPECT_EQ(S::right("hi", 5), "hi");
  EXPECT_EQ(S::right("hello", 0), "");
  EXPECT_EQ(S::right("hello"), "o");
  // A negative index counts from the end, an index at the length gives "", and the default is the
  // first letter.
  EXPECT_EQ(S::letterat("abc", -1), "c");
  EXPECT_EQ(S::letterat("abc", 3), "");
  EXPECT_EQ(S::letterat("abc"), "a");
  EXPECT_EQ(S::mid("hello", 1, 3), "ell");
  // A negative start counts from the end: -3 in a length of 5 becomes 2.
  EXPECT_EQ(S::mid("hello", -3, 2), "ll");
  EXPECT_EQ(S::mid("hello", -9, 2), "he");   // a start still negative becomes 0
  EXPECT_EQ(S::mid("hello", 1, -2), "ell");  // a negative count adds the length to it
  EXPECT_EQ(S::mid("hello", 1, -1), "");     // ... and start + count then reaches the length
  // The count becomes -7 + 5 = -2, still below zero, so nothing is taken.
  EXPECT_EQ(S::mid("hello", 0, -7), "");
  // Both extremes of int give "" with no wrap into a valid range.
  EXPECT_EQ(S::mid("hello", 2147483647, 2147483647), "");
  EXPECT_EQ(S::mid("hello", -2147483647 - 1, -2147483647 - 1), "");
}

TEST(S, CaseAndReversal) {
  // Only ASCII letters change case; the two bytes of the accented letter pass through untouched.
  EXPECT_EQ(S::lowercase("Hello, WORLD 9\xC3\x89"), "hello, world 9\xC3\x89");
  EXPECT_EQ(S::uppercase("Hello, world 9"), "HELLO, WORLD 9");
  EXPECT_EQ(S::reversetext("abc"), "cba");
  EXPECT_EQ(S::reversetext(""), "");
}

TEST(S, Split) {
  using V = std::vector<std::string>;
  // Empty fields are kept, a trailing one too; the empty text is one empty field, except with an
  // empty delimiter, where it gives none.
  EXPECT_EQ(S::split("a,,b,", ","), (V{"a", "", "b", ""}));
  EXPECT_EQ(S::split("", ","), (V{""}));
  EXPECT_EQ(S::split("", ""), V{});
  EXPECT_EQ(S::split("aXYbXY", "XY"), (V{"a", "b", ""}));
  EXPECT_EQ(S::split("aaa", "aa"), (V{"", "a"}));  // occurrences never overlap
  EXPECT_EQ(S::split("ab", ""), (V{"a", "b"}));
  // Multi-byte UTF-8 sequences stay whole; a stray or cut-short sequence does not swallow more.
  EXPECT_EQ(S::split("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", ""),
            (V{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z"}));
  // The cut-short "\xE2\x82" ends where its continuation bytes do, leaving "y" its own piece.
  EXPECT_EQ(S::split("\x80x\xE2\x82y", ""), (V{"\x80", "x", "\xE2\x82", "y"}));
}

TEST(S, Isnumber) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {{" 7", true}, {"nan", false}, {"inf", true}, {".5", true}, {"e5", false},
               {"", false},  {"-", false},   {"0x", true},  {"1e", true}, {"abc", false}};
  // A leading blank is allowed and "inf", "0x" and "1e" count as numbers, while "nan", "e5", a
  // lone "-" and "" do not.
  for (const auto& c : cases) EXPECT_EQ(S::isnumber(c.text), c.number) << c.text;
}
