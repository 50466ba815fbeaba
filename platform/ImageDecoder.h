#pragma once

#include <string>

#include "platform/BitmapData.h"

namespace platform {

// Decodes a PNG file into a straight-alpha surface: a transparent pixel keeps its colour, and a
// PNG without an alpha channel loads as an opaque surface. Throws platform::Error with a clear
// text when the file is missing, truncated or not a PNG.
BitmapDataPtr decodePngFile(const std::string& path);

}  // namespace platform
