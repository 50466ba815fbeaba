#pragma once

// Test helpers that write small PNG files with libpng, and files from bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BitmapData.h"

namespace testsupport {

enum class PngKind {
  Rgba8,           // colour with an alpha channel
  Rgb8,            // colour, no alpha: the picture is opaque
  Gray8,           // grey levels (the blue byte of each pixel), no alpha
  Rgba16,          // 16 bits a channel
  PaletteTrns,     // a palette with a tRNS chunk (alpha per palette entry)
  Rgba8Interlaced  // Adam7 interlacing
};

// Writes width x height straight-alpha 0xAARRGGBB pixels (row by row) as a PNG of the given
// kind. Kinds without alpha drop the alpha byte. Throws std::runtime_error on failure.
void writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint32_t>& argb, PngKind kind = PngKind::Rgba8);
// Writes a picture's straight-alpha pixels as an 8-bit RGBA PNG.
void writePng(const std::filesystem::path& path, const platform::BitmapData& picture);

// The bytes of a file, and a file written from bytes.
std::vector<unsigned char> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

}  // namespace testsupport
