/*
 * Checks a seeded generator kept in the shared static state Random::seed, with Random::temp
 * recording how many candidates the last picker weighed. Each step multiplies the state by 16807
 * in wrapping 32-bit arithmetic, and the draw is the state's magnitude over 2147483647. int_,
 * float_, bool_, chance, the pickers and string are each checked against formulas built from that
 * one draw d, and for how far they advance the state. Many tests record the state, draw once, then
 * put the state back, so the next call reuses the same draw.
 */
#include "lanthorn/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace Random = lanthorn::Random;

namespace {

class RandomTest : public ::testing::Test {
 protected:
  // Resetting before and after each test keeps the shared static state from leaking between tests,
  // whatever order they run in.
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    Random::seed = 0;
    Random::temp = 0;
  }
};

}  // namespace

// Worked from seed 1: 1*16807 = 16807, then 16807*16807 = 282475249, then the wrapped products
// 1622647863 and -1199696159; the last draw is the magnitude 1199696159 / 2147483647.
TEST_F(RandomTest, SeedOneGivesTheWrappedSequence) {
  Random::setseed(1);
  const int states[] = {16807, 282475249, 1622647863, -1199696159};
  for (int expected : states) {
    const double d = Random::random();
    EXPECT_EQ(Random::seed, expected);
    EXPECT_EQ(d, std::abs(double(expected)) / 2147483647.0);
  }
}

TEST_F(RandomTest, SetseedTakesTheAbsoluteRemainder) {
  const struct {
    int in, seed;
  } cases[] = {{-5, 5}, {2147483647, 0}, {-2147483647 - 1, 1}, {233279, 233279}, {0, 0}};
  for (const auto& c : cases) {
    Random::setseed(c.in);
    EXPECT_EQ(Random::seed, c.seed) << c.in;
  }
}

TEST_F(RandomTest, ASeedOfZeroStaysZero) {
  Random::setseed(0);
  // Zero times 16807 stays zero, so every draw is 0, int_ gives its lower end and pickint its
  // first argument.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(Random::random(), 0.0);
  EXPECT_EQ(Random::int_(3, 9), 3);
  EXPECT_EQ(Random::pickint(7, 8, 9), 7);
  EXPECT_EQ(Random::seed, 0);
}

// The two states whose wrapped product leaves the remainder 0 would trap the generator at 0.
TEST_F(RandomTest, AStepIntoZeroContinuesFromTheRestartState) {
  // Both precursors step into 0; the draw instead lands on kRestartSeed and returns kRestartSeed /
  // 2147483647.
  for (int precursor : {868985321, -868985321}) {
    Random::setseed(precursor);
    const double d = Random::random();
    EXPECT_EQ(Random::seed, Random::kRestartSeed) << precursor;
    EXPECT_EQ(d, Random::kRestartSeed / 2147483647.0);
    Random::random();
    EXPECT_NE(Random::seed, 0);
  }
}

TEST_F(RandomTest, AStuckSeedKeepsDrawingAfterTheMend) {
  // Without the mend every state after the first draw would be 0.
  Random::setseed(868985321);
  std::set<int> seen;
  for (int n = 0; n < 1000; ++n) {
    Random::random();
    seen.insert(Random::seed);
  }
  // Fewer than ten repeats in 1000 draws shows the generator keeps moving after the restart.
  EXPECT_GT(seen.size(), 990u);
}

TEST_F(RandomTest, TheStartupNeverSeedsZero) {
  Random::startupseed(0);
  EXPECT_EQ(Random::seed, Random::kStartSeedLimit);
  EXPECT_GT(Random::random(), 0.0);
  Random::startupseed(12345);
  EXPECT_EQ(Random::seed, 12345);
}

TEST_F(RandomTest, DerivedFunctionsUseOneDrawEach) {
  Random::setseed(42);
  // The state after setseed(42) is fed back in, so it is a value setseed keeps as it is.
  const int before = Random::seed;
  Random::setseed(before);
  const double d = Random::random();
  const struct {
    const char* name;
    double (*call)();
    double expected;
  } cases[] = {
      {"random", [] { return Random::random(); }, d},
      {"int_", [] { return double(Random::int_(10, 19)); }, 10 + std::floor(d * 10)},
      {"int_ reversed", [] { return double(Random::int_(5, 3)); }, 5 + std::floor(d * -1)},
      {"float_", [] { return Random::float_(-2, 6); }, -2 + d * 8},
      {"bool_", [] { return double(Random::bool_()); }, double(d < 0.5)},
      {"occasional", [] { return double(Random::occasional()); }, double(d < 0.2)},
      {"rare", [] { return double(Random::rare()); }, double(d < 0.05)},
      {"chance", [] { return double(Random::chance(30)); }, double(std::floor(d * 101) <= 30)},
  };
  for (const auto& c : cases) {
    Random::setseed(before);
    EXPECT_EQ(c.call(), c.expected) << c.name;
    Random::setseed(before);
    Random::random();
    const int afterOne = Random::seed;
    Random::setseed(before);
    // The state after one call must equal the state after exactly one random(), which proves one
    // draw per function.
    c.call();
    EXPECT_EQ(Random::seed, afterOne) << c.name << " makes one draw";
  }
}

TEST_F(RandomTest, IntAndChanceRanges) {
  Random::setseed(7);
  std::set<int> dice, reversed;
  bool chance100 = true, chanceMinus1 = false;
  for (int n = 0; n < 2000; ++n) {
    dice.insert(Random::int_(1, 6));
    EXPECT_EQ(Random::int_(3, 3), 3);
    reversed.insert(Random::int_(5, 3));
    chance100 = chance100 && Random::chance(100);
    chanceMinus1 = chanceMinus1 || Random::chance(-1);
  }
  EXPECT_EQ(dice, (std::set<int>{1, 2, 3, 4, 5, 6}));
  // With to below from: to + 1 up to from; from itself only on a draw of exactly 0.
  EXPECT_TRUE(reversed == std::set<int>{4} || reversed == (std::set<int>{4, 5}));
  EXPECT_TRUE(chance100);
  EXPECT_FALSE(chanceMinus1);
}

// The span to - from + 1 reaches 2^32; it must not wrap in 32 bits. Each result is checked
// against from + floor(d * span) with the span and the sum exact, and against the range.
TEST_F(RandomTest, IntSpansOfTwoToThe31AndMore) {
  constexpr int lo = std::numeric_limits<int>::min();
  constexpr int hi = std::numeric_limits<int>::max();
  const struct {
    int from, to;
    int64_t least, most;  // the range the results must lie in
  } cases[] = {
      {0, hi, 0, hi},         {lo, hi, lo, hi},
      {lo, 0, lo, 0},         {-1, hi, -1, hi},
      {lo, -1, lo, -1},       {hi, lo, int64_t{lo} + 1, hi},
      {hi, -1, 0, hi},        {-5, hi - 3, -5, hi - 3},
      {0, hi - 1, 0, hi - 1},  // a span that still fits in 32 bits
  };
  for (const auto& c : cases) {
    Random::setseed(2024);
    int64_t smallest = std::numeric_limits<int64_t>::max();
    int64_t largest = std::numeric_limits<int64_t>::min();
    for (int n = 0; n < 2000; ++n) {
      const int before = Random::seed;
      const double d = Random::random();
      // Putting the state back makes int_ use the same d just read.
      Random::seed = before;
      const int got = Random::int_(c.from, c.to);
      // For {hi, lo} the span is lo - hi + 1 = -4294967294, so hi + floor(d * span) falls in lo +
      // 1 to hi, as least says.
      const auto span = double(int64_t{c.to} - c.from + 1);  // exact: below 2^53
      ASSERT_EQ(got, c.from + int64_t(std::floor(d * span))) << c.from << ".." << c.to;
      smallest = std::min<int64_t>(smallest, got);
      largest = std::max<int64_t>(largest, got);
    }
    EXPECT_GE(smallest, c.least) << c.from << ".." << c.to;
    EXPECT_LE(largest, c.most) << c.from << ".." << c.to;
    // The draws spread over the whole range: both the lowest and the highest eighth are hit.
    const long double eighth = ((long double)c.most - c.least) / 8;
    EXPECT_LT(smallest, c.least + eighth) << c.from << ".." << c.to;
    EXPECT_GT(largest, c.most - eighth) << c.from << ".." << c.to;
  }
}

// Spans that fit in 32 bits give what 32-bit arithmetic gave, bit for bit.
TEST_F(RandomTest, IntWithinThirtyTwoBitsIsUnchanged) {
  const std::pair<int, int> cases[] = {{1, 6},          {3, 3},         {5, 3},
                                       {-1000, 1000},   {10, 19},       {-2147483647, -1},
                                       {1, 2147483647}, {2147483647, 1}};
  // Each of these spans fits in an int, e.g. 1 to 2147483647 gives 2147483647, so the int
  // arithmetic here cannot overflow.
  for (auto [from, to] : cases) {
    Random::setseed(31337);
    for (int n = 0; n < 500; ++n) {
      const int before = Random::seed;
      const double d = Random::random();
      Random::seed = before;
      const int span = to - from + 1;
      EXPECT_EQ(Random::int_(from, to), from + int(std::floor(d * span))) << from << ".." << to;
    }
  }
}

TEST_F(RandomTest, PickersCountUpToTheLastPresentArgument) {
  const struct {
    std::vector<int> args;
    int count;
  } cases[] = {
      {{5, 7}, 2},
      {{1, 2, 3}, 3},
      {{1, 2, -10000, 4}, 4},
      {{1, -10000}, 2},
      {{1, 2, -10000, -10000, -10000, -10000, -10000, -10000, -10000, -10000, -10000, 12}, 12},
  };
  for (const auto& c : cases) {
    std::vector<int> a = c.args;
    // Unused places are filled with the marker -10000, and the expected count is the position of
    // the last argument that is not the marker.
    a.resize(12, -10000);
    std::set<int> got;
    Random::setseed(99);
    for (int n = 0; n < 500; ++n) {
      got.insert(Random::pickint(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                                 a[11]));
      // temp counts up to the last present argument after every call, not just the first one.
      EXPECT_EQ(Random::temp, c.count);
    }
    // Every candidate up to the count can come out, the markers between them included.
    EXPECT_EQ(got, std::set<int>(a.begin(), a.begin() + c.count));
  }
}

TEST_F(RandomTest, PickerReturnsTheArgumentAtTheDrawnIndex) {
  Random::setseed(1234);
  const double d = Random::random();
  Random::setseed(1234);
  // int(d * 3) is the index every picker uses, so pickint and pickfloat give the same place for
  // the same draw.
  const int idx = int(d * 3);
  EXPECT_EQ(Random::pickint(10, 20, 30), 10 * (idx + 1));
  Random::setseed(1234);
  EXPECT_EQ(Random::pickfloat(0.5, 1.5, 2.5), 0.5 + idx);
  EXPECT_EQ(Random::temp, 3);
}

TEST_F(RandomTest, PickstringKeepsEmptyTextsBetweenPresentOnes) {
  Random::setseed(5);
  std::set<std::string> got;
  for (int n = 0; n < 500; ++n) got.insert(Random::pickstring("a", "b", "", "d"));
  EXPECT_EQ(Random::temp, 4);
  EXPECT_EQ(got, (std::set<std::string>{"a", "b", "", "d"}));
  // An empty text passed last is still counted, giving a count of 2.
  Random::pickstring("a", "");
  EXPECT_EQ(Random::temp, 2);
}

TEST_F(RandomTest, PickTakesOneElement) {
  const std::vector<std::string> items = {"x", "y", "z"};
  Random::setseed(77);
  const double d = Random::random();
  Random::setseed(77);
  // pick uses the same draw as an index, size_t(d * 3), into the vector.
  EXPECT_EQ(Random::pick(items), items[size_t(d * 3)]);
}

TEST_F(RandomTest, StringDrawsOncePerCharacter) {
  Random::setseed(3);
  EXPECT_EQ(Random::string(0), "");
  EXPECT_EQ(Random::string(-2), "");
  // A length of zero or below returns empty without drawing, so the state stays 3.
  EXPECT_EQ(Random::seed, 3);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string s = Random::string(5);
  ASSERT_EQ(s.size(), 5u);
  for (char c : s) EXPECT_NE(letters.find(c), std::string::npos);
  Random::setseed(3);
  for (int n = 0; n < 5; ++n) Random::random();
  const int afterFive = Random::seed;
  Random::setseed(3);
  // An empty alphabet yields an empty result yet still takes five draws, the same as string(5).
  EXPECT_EQ(Random::string(5, ""), "");
  EXPECT_EQ(Random::seed, afterFive);
  Random::setseed(3);
  // A one-letter alphabet gives that letter at every place whatever the draws.
  EXPECT_EQ(Random::string(3, "q"), "qqq");
}
