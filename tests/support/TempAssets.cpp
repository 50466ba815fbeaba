#include "tests/support/TempAssets.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Assets.h"
#include "platform/Font.h"

namespace testsupport {

namespace fs = std::filesystem;

TempAssets::TempAssets() {
  std::string pattern = (fs::temp_directory_path() / "quorlen-assets-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern;
}

TempAssets::~TempAssets() {
  platform::Assets::clearCache();
  platform::Font::clearRegistry();
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void TempAssets::addText(const std::string& id, const std::string& content) {
  const fs::path path = fs::path(folder_) / id;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  entries_.emplace_back(id, id);
}

void TempAssets::addPng(const std::string& id, const platform::BitmapData& picture) {
  const fs::path path = fs::path(folder_) / id;
  fs::create_directories(path.parent_path());
  writePng(path.string(), picture);
  entries_.emplace_back(id, id);
}

void TempAssets::addLink(const std::string& id, const std::string& absolutePath) {
  entries_.emplace_back(id, absolutePath);
}

void TempAssets::load() {
  const std::string manifest = (fs::path(folder_) / "manifest").string();
  std::ofstream out(manifest, std::ios::binary);
  for (const auto& [id, path] : entries_)
    out << id << '\t' << assetType(id) << '\t' << path << '\n';
  out.close();
  platform::Assets::clearCache();
  platform::Font::clearRegistry();
  platform::Assets::initializeFrom(manifest);
}

std::string assetType(const std::string& id) {
  const std::string ext = fs::path(id).extension().string();
  if (ext == ".png") return "IMAGE";
  if (ext == ".ttf") return "FONT";
  if (ext == ".fnt" || ext == ".xml" || ext == ".txt") return "TEXT";
  return "BINARY";
}

void writePng(const std::string& path, const platform::BitmapData& picture) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("cannot encode " + path);
  }
  png_init_io(png, f);
  const int w = picture.width(), h = picture.height();
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = picture.getPixel32(x, y);
      row[size_t(x) * 4 + 0] = png_byte(p >> 16);
      row[size_t(x) * 4 + 1] = png_byte(p >> 8);
      row[size_t(x) * 4 + 2] = png_byte(p);
      row[size_t(x) * 4 + 3] = png_byte(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace testsupport
