#include "lanthorn/Random.h"

// PLACEHOLDER until the random-number module lands.
namespace lanthorn::Random {

void setseed(double) {}

}  // namespace lanthorn::Random
