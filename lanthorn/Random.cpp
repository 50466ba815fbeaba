#include "lanthorn/Random.h"

#include <cmath>
#include <cstdint>

namespace lanthorn::Random {

namespace {

constexpr int kModulus = 2147483647;

// Advances the state once and returns the draw. The product wraps to 32 bits (done unsigned,
// where the wrap is defined) before the truncating remainder.
double step() {
  const int before = seed;
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(seed) * 16807u);
  seed = product % kModulus;
  if (seed == 0 && before != 0) seed = kRestartSeed;
  return std::abs(static_cast<double>(seed)) / 2147483647.0;
}

// floor(d * count) for a count of candidates, as an index.
size_t index(double d, int count) {
  return static_cast<size_t>(d * count);
}

template <typename T, typename IsPresent>
const T& pickfrom(const T* const (&candidates)[12], IsPresent isPresent) {
  int count = 2;
  for (int position = 3; position <= 12; ++position) {
    if (isPresent(*candidates[position - 1])) count = position;
  }
  temp = count;
  return *candidates[index(step(), count)];
}

}  // namespace

void setseed(int s) {
  seed = std::abs(s % kModulus);
}

void startupseed(int drawn) {
  setseed(drawn == 0 ? kStartSeedLimit : drawn);
}

double random() {
  return step();
}

int int_(int from, int to) {
  const double d = step();
  // The span is taken in 64 bits: from INT_MIN to INT_MAX it is 2^32, which 32 bits cannot
  // hold. Where it fits in 32 bits the result is the same as with 32-bit arithmetic.
  const int64_t span = int64_t{to} - int64_t{from} + 1;
  // 0 <= d < 1, so the offset lies between span and 0 and the sum between from and to (or, with
  // to below from, between to + 1 and from): it always fits in 32 bits.
  const auto offset = static_cast<int64_t>(std::floor(d * static_cast<double>(span)));
  return static_cast<int32_t>(int64_t{from} + offset);
}

double float_(double from, double to) {
  return from + step() * (to - from);
}

bool bool_() {
  return step() < 0.5;
}
bool occasional() {
  return step() < 0.2;
}
bool rare() {
  return step() < 0.05;
}

bool chance(int n) {
  return std::floor(step() * 101) <= n;
}

int pickint(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k, int l) {
  const int* const all[12] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l};
  return pickfrom(all, [](int v) { return v != -10000; });
}

double pickfloat(double a, double b, double c, double d, double e, double f, double g, double h,
                 double i, double j, double k, double l) {
  const double* const all[12] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l};
  return pickfrom(all, [](double v) { return v != -10000; });
}

std::string pickstring(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d, const std::string& e, const std::string& f,
                       const std::string& g, const std::string& h, const std::string& i,
                       const std::string& j, const std::string& k, const std::string& l) {
  const std::string* const all[12] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l};
  return pickfrom(all, [](const std::string& v) { return !v.empty(); });
}

std::string string(int length, const std::string& characters) {
  std::string result;
  for (int n = 0; n < length; ++n) {
    const double d = step();
    if (!characters.empty()) result += characters[static_cast<size_t>(d * characters.size())];
  }
  return result;
}

}  // namespace lanthorn::Random
