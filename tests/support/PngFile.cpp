/*
 * Writes test PNGs with libpng and reads or writes whole files as bytes. writePng first turns
 * 0xAARRGGBB pixels into libpng rows laid out for the chosen kind, and builds a palette and tRNS
 * chunk when one is asked for. It then gathers the format, the optional chunks and the row
 * pointers into a RawPng and hands that to writeRaw. Every failure becomes a std::runtime_error.
 */
#include "tests/support/PngFile.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

// Its palette, tRNS and rows pointers borrow the vectors built in writePng, so those vectors must
// outlive the call to writeRaw.
struct RawPng {
  FILE* file;
  png_uint_32 width, height;
  int colorType, bitDepth, interlace;
  const png_color* palette;
  int paletteSize;
  const png_byte* trns;
  int trnsSize;
  png_bytep* rows;
};

// Holds only plain data, so libpng's longjmp on an error skips no destructor.
bool writeRaw(const RawPng& raw) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // When libpng reports an error it jumps back here with setjmp returning nonzero, so both structs
  // are freed and false is returned. A null info struct takes the same path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, raw.file);
  png_set_IHDR(png, info, raw.width, raw.height, raw.bitDepth, raw.colorType, raw.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Only the palette kind sets these; every other kind leaves them null, because raw was
  // value-initialised.
  if (raw.palette) png_set_PLTE(png, info, raw.palette, raw.paletteSize);
  if (raw.trns) png_set_tRNS(png, info, raw.trns, raw.trnsSize, nullptr);
  png_write_info(png, info);
  png_write_image(png, raw.rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint32_t>& argb, PngKind kind) {
  // The count must be exact: a 2x3 picture needs exactly 6 pixels. A zero or negative size is
  // refused before any file is made.
  if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) {
    throw std::runtime_error("writePng: the pixels do not match the size");
  }
  RawPng raw{};
  raw.width = png_uint_32(width);
  raw.height = png_uint_32(height);
  raw.bitDepth = 8;
  raw.interlace = kind == PngKind::Rgba8Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;

  std::vector<png_color> palette;
  std::vector<png_byte> trns;
  std::map<uint32_t, int> paletteIndex;
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    auto& row = rows[size_t(y)];
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
      // For example, 0x80FF4020 splits into a=0x80, r=0xFF, g=0x40, b=0x20.
      const png_byte a = png_byte(p >> 24), r = png_byte(p >> 16), g = png_byte(p >> 8),
                     b = png_byte(p);
      switch (kind) {
        case PngKind::Rgba8:
        case PngKind::Rgba8Interlaced:
          row.insert(row.end(), {r, g, b, a});
          break;
        case PngKind::Rgb8:
          row.insert(row.end(), {r, g, b});
          break;
        case PngKind::Gray8:
          // A grey PNG keeps only the blue byte, so 0xFF102030 is written as grey level 0x30.
          row.push_back(b);
          break;
        case PngKind::Rgba16:
          // Each 16-bit channel is the 8-bit value repeated, so the high byte is the value.
          row.insert(row.end(), {r, r, g, g, b, b, a, a});
          break;
        case PngKind::PaletteTrns: {
          // The key is the whole ARGB value, so the same RGB with two alphas takes two entries.
          // Indices follow the order in which colours first appear.
          auto [it, added] = paletteIndex.emplace(p, int(palette.size()));
          if (added) {
            // The check runs only when a new colour is added, so 256 distinct colours pass and the
            // 257th throws.
            if (palette.size() == 256) throw std::runtime_error("writePng: too many colours");
            palette.push_back({r, g, b});
            trns.push_back(a);
          }
          row.push_back(png_byte(it->second));
          break;
        }
      }
    }
  }
  switch (kind) {
    case PngKind::Rgba8:
    case PngKind::Rgba8Interlaced:
      raw.colorType = PNG_COLOR_TYPE_RGBA;
      break;
    case PngKind::Rgb8:
      raw.colorType = PNG_COLOR_TYPE_RGB;
      break;
    case PngKind::Gray8:
      raw.colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case PngKind::Rgba16:
      raw.colorType = PNG_COLOR_TYPE_RGBA;
      raw.bitDepth = 16;
      break;
    case PngKind::PaletteTrns:
      raw.colorType = PNG_COLOR_TYPE_PALETTE;
      raw.palette = palette.data();
      raw.paletteSize = int(palette.size());
      raw.trns = trns.data();
      raw.trnsSize = int(trns.size());
      break;
  }
  std::vector<png_bytep> rowPointers;
  // These pointers point into rows, so rows must not change size until the image is written.
  for (auto& row : rows) rowPointers.push_back(row.data());
  raw.rows = rowPointers.data();

  raw.file = std::fopen(path.c_str(), "wb");
  if (!raw.file) throw std::runtime_error("writePng: cannot create " + path.string());
  const bool ok = writeRaw(raw);
  // The file is closed whether or not writing succeeded, and either failure throws.
  const bool closed = std::fclose(raw.file) == 0;
  if (!ok || !closed) throw std::runtime_error("writePng: cannot write " + path.string());
}

void writePng(const std::filesystem::path& path, const platform::BitmapData& picture) {
  std::vector<uint32_t> argb;
  argb.reserve(size_t(picture.width()) * size_t(picture.height()));
  for (int y = 0; y < picture.height(); ++y) {
    // Pixels are copied row by row, matching the order that the first overload expects.
    for (int x = 0; x < picture.width(); ++x) argb.push_back(picture.getPixel32(x, y));
  }
  writePng(path, picture.width(), picture.height(), argb, PngKind::Rgba8);
}

std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("readBytes: cannot open " + path.string());
  // Binary mode keeps every byte as it is, and an empty file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  // trunc replaces any earlier content; a failed open or write leaves the stream failed, which the
  // check below catches.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("writeBytes: cannot write " + path.string());
}

}  // namespace testsupport
