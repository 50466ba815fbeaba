#include "platform/ImageDecoder.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace platform {

namespace {

// Pictures larger than this are refused before any pixel memory is allocated (the same bound
// BitmapData keeps).
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;
constexpr uint32_t kMaxSide = 1u << 16;

// Everything libpng's error path may touch. The two functions that call setjmp below hold
// nothing but this plain struct and pointers, so a longjmp out of libpng skips no destructor.
struct PngReader {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {0};
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;
};

void onPngError(png_structp png, png_const_charp text) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", text ? text : "unknown error");
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up the conversion to 8-bit RGBA rows. False on a libpng error,
// with the reason in reader.message.
bool readHeader(PngReader& reader) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_init_io(reader.png, reader.file);
  png_set_sig_bytes(reader.png, 8);
  png_set_user_limits(reader.png, kMaxSide, kMaxSide);
  png_read_info(reader.png, reader.info);

  const png_byte colorType = png_get_color_type(reader.png, reader.info);
  const bool trns = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
  reader.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || trns;

  // Palettes, low bit depths and tRNS become 8-bit RGB(A); 16-bit channels keep their high byte.
  png_set_expand(reader.png);
  png_set_strip_16(reader.png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(reader.png);
  if (!reader.hasAlpha) png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);

  reader.width = png_get_image_width(reader.png, reader.info);
  reader.height = png_get_image_height(reader.png, reader.info);
  if (png_get_rowbytes(reader.png, reader.info) != size_t(reader.width) * 4) {
    std::snprintf(reader.message, sizeof reader.message, "unsupported pixel layout");
    return false;
  }
  return true;
}

// Reads every row into rows (height pointers to width * 4 bytes each).
bool readPixels(PngReader& reader, png_bytep* rows) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  png_read_end(reader.png, nullptr);
  return true;
}

// Owns the file and libpng's structures for the length of one decode.
struct ReaderGuard {
  PngReader& reader;
  ~ReaderGuard() {
    if (reader.png)
      png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    if (reader.file) std::fclose(reader.file);
  }
};

}  // namespace

BitmapDataPtr decodePngFile(const std::string& path) {
  PngReader reader;
  ReaderGuard guard{reader};

  // Only a regular file is opened; the decoder's own limits bound what is read from it.
  std::string why;
  reader.file = RegularFile::open(path, why, RegularFile::kAnySize);
  if (!reader.file) throw Error("Cannot open the image file \"" + path + "\": " + why);

  png_byte signature[8];
  if (std::fread(signature, 1, 8, reader.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    throw Error("The image file \"" + path + "\" is not a PNG image");
  }

  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onPngError, onPngWarning);
  if (!reader.png) throw Error("Cannot start decoding the image file \"" + path + "\"");
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) throw Error("Cannot start decoding the image file \"" + path + "\"");

  auto damaged = [&]() {
    return Error("The image file \"" + path + "\" is damaged or truncated: " + reader.message);
  };

  if (!readHeader(reader)) throw damaged();
  if (reader.width == 0 || reader.height == 0 ||
      uint64_t(reader.width) * reader.height > kMaxPixels) {
    throw Error("The image file \"" + path + "\" is too large (" + std::to_string(reader.width) +
                "x" + std::to_string(reader.height) + ")");
  }

  const size_t w = reader.width, h = reader.height;
  std::vector<png_byte> rgba(w * h * 4);
  std::vector<png_bytep> rows(h);
  for (size_t y = 0; y < h; ++y) rows[y] = rgba.data() + y * w * 4;
  if (!readPixels(reader, rows.data())) throw damaged();

  auto bitmap = std::make_shared<BitmapData>(int(w), int(h), reader.hasAlpha, 0);
  uint32_t* out = bitmap->pixels();
  const png_byte* in = rgba.data();
  for (size_t i = 0; i < w * h; ++i, in += 4) {
    const uint32_t a = reader.hasAlpha ? in[3] : 0xFFu;
    out[i] = (a << 24) | (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
  }
  bitmap->markDirty(bitmap->bounds());
  return bitmap;
}

}  // namespace platform
