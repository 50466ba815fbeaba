#pragma once

// PLACEHOLDER until the mouse module lands; that issue replaces this file whole.

#include "platform/DisplayObject.h"

namespace lanthorn::Mouse {

inline int mousewheel = 0;

void init(platform::Stage* stage);
void update(int x, int y);

}  // namespace lanthorn::Mouse
