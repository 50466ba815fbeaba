#pragma once

// PLACEHOLDER until the text module lands: only what start-up and the frame loop call.
// The text issue replaces this file whole.

#include <string>

#include "platform/BitmapData.h"
#include "platform/DisplayObject.h"

namespace lanthorn::Text {

inline int inputmaxlength = 0;
inline bool input_show = false;
inline platform::BitmapDataPtr drawto;

void init(platform::Stage* stage);
void setfont(const std::string& name, double size = 1);
void drawstringinput();

}  // namespace lanthorn::Text
