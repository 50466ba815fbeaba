#include "tests/support/PngFile.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {

platform::BitmapDataPtr readPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  image.format = PNG_FORMAT_BGRA;  // in memory B, G, R, A: 0xAARRGGBB on a little-endian host
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + path + ": " + image.message);
  }
  auto bmp = std::make_shared<platform::BitmapData>(int(image.width), int(image.height), true, 0);
  for (int y = 0; y < bmp->height(); ++y) {
    for (int x = 0; x < bmp->width(); ++x) {
      const png_byte* p = buffer.data() + (size_t(y) * image.width + size_t(x)) * 4;
      bmp->setPixel32(x, y,
                      uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
  }
  return bmp;
}

}  // namespace testsupport
