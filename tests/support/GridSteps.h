#pragma once

// The sides of a convex polygon of very many corners on the rasteriser's grid, for the tests of
// outlines of more points than one outline holds.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace testsupport {

// Every step (a, b) of the grid (a 64th of a pixel) with no common factor and |a|, |b| <=
// reach, in the order of their angles: taken in turn from a corner, the sides of a convex
// polygon that ends where it began.
inline std::vector<std::pair<int, int>> convexGridSteps(int reach) {
  std::vector<std::pair<int, int>> steps;
  for (int a = -reach; a <= reach; ++a) {
    for (int b = -reach; b <= reach; ++b) {
      if (std::gcd(a, b) == 1) steps.push_back({a, b});
    }
  }
  std::sort(steps.begin(), steps.end(), [](const auto& p, const auto& q) {
    return std::atan2(p.second, p.first) < std::atan2(q.second, q.first);
  });
  return steps;
}

}  // namespace testsupport
