#pragma once

// PLACEHOLDER until the random-number module lands; that issue replaces this file whole.

namespace lanthorn::Random {

void setseed(double seed);

}  // namespace lanthorn::Random
