#pragma once

#include <string>

#include "platform/BitmapData.h"

namespace testsupport {

// Reads a PNG file into a transparent surface of straight 0xAARRGGBB pixels (libpng's own
// reader: the tests do not depend on the asset store's decoder). Throws std::runtime_error.
platform::BitmapDataPtr readPng(const std::string& path);

}  // namespace testsupport
