#pragma once

// The one seeded pseudo-random generator: every random choice is drawn from it, so a seed
// always yields the same sequence of draws.

#include <string>
#include <vector>

namespace lanthorn::Random {

// The generator state; every draw replaces it.
inline int seed = 0;
// The number of candidates of the last pickint, pickfloat or pickstring.
inline int temp = 0;

// The state a draw continues from when its step would turn a non-zero state into 0, where the
// generator would otherwise stay for good.
inline constexpr int kRestartSeed = 1;
// Start-up seeds are drawn below this; a drawn 0 is replaced by it.
inline constexpr int kStartSeedLimit = 233280;

// seed = |s rem 2147483647|. No draw.
void setseed(int s);
// Seeds at start-up with a whole number drawn from 0 to kStartSeedLimit - 1; a drawn 0 (which
// would leave every draw at 0) seeds kStartSeedLimit instead.
void startupseed(int drawn);

// One draw: at least 0 and below 1.
double random();
// from + floor(d * (to - from + 1)): from to to, both included.
int int_(int from, int to);
// from + d * (to - from).
double float_(double from, double to);
bool bool_();       // chance one half
bool occasional();  // chance one fifth
bool rare();        // chance one twentieth
// True with chance (n + 1) / 101 for n from 0 to 100.
bool chance(int n);

// One element of a non-empty array.
template <typename T>
const T& pick(const std::vector<T>& items) {
  const double d = random();
  return items[static_cast<size_t>(d * static_cast<double>(items.size()))];
}

// One of up to twelve candidates. The first two always count; after them, the candidates run
// up to the last argument that is not the absent marker (-10000, or the empty text), so markers
// between present arguments are candidates too. The count is kept in temp.
int pickint(int a, int b, int c = -10000, int d = -10000, int e = -10000, int f = -10000,
            int g = -10000, int h = -10000, int i = -10000, int j = -10000, int k = -10000,
            int l = -10000);
double pickfloat(double a, double b, double c = -10000, double d = -10000, double e = -10000,
                 double f = -10000, double g = -10000, double h = -10000, double i = -10000,
                 double j = -10000, double k = -10000, double l = -10000);
std::string pickstring(const std::string& a, const std::string& b, const std::string& c = "",
                       const std::string& d = "", const std::string& e = "",
                       const std::string& f = "", const std::string& g = "",
                       const std::string& h = "", const std::string& i = "",
                       const std::string& j = "", const std::string& k = "",
                       const std::string& l = "");

// A text of length characters, each drawn from characters (one draw per character, even when
// characters is empty).
std::string string(int length,
                   const std::string& characters =
                       "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

}  // namespace lanthorn::Random
