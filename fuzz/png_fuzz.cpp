// The PNG loader: any bytes as an image file, decoded from a scratch file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ScratchFile.h"
#include "platform/Error.h"
#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzzsupport::writeScratchFile("png_fuzz", data, size);
  try {
    const platform::BitmapDataPtr bitmap = platform::decodePngFile(path);
    // Every pixel of a decoded picture is readable.
    volatile uint32_t sum = 0;
    for (int y = 0; y < bitmap->height(); ++y)
      for (int x = 0; x < bitmap->width(); ++x) sum = sum + bitmap->getPixel32(x, y);
  } catch (const platform::Error&) {
    // A damaged or foreign file: the decoder's error text is the expected outcome.
  }
  return 0;
}
