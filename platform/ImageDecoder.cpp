#include "platform/ImageDecoder.h"

#include "platform/Error.h"

namespace platform {

// Replaced by the libpng decoder.
BitmapDataPtr decodePngFile(const std::string& path) {
  throw Error("PNG decoding is not available yet: " + path);
}

}  // namespace platform
