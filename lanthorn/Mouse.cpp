#include "lanthorn/Mouse.h"

// PLACEHOLDER until the mouse module lands.
namespace lanthorn::Mouse {

void init(platform::Stage*) {}
void update(int, int) {}

}  // namespace lanthorn::Mouse
