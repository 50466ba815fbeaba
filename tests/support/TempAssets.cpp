/*
 * Builds a throwaway asset folder for tests. Files are written into it and links to outside files
 * are noted; load then writes a manifest of every entry and starts the asset store from it. Caches
 * and the font registry are emptied both on load and on destruction, before the folder is removed.
 */
#include "tests/support/TempAssets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Assets.h"
#include "platform/Font.h"
#include "tests/support/PngFile.h"

namespace testsupport {

namespace fs = std::filesystem;

TempAssets::TempAssets() {
  std::string pattern = (fs::temp_directory_path() / "quorlen-assets-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, which is why the pattern is read back
  // afterwards.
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
  // Written files are listed under their id, as a path relative to the folder.
  entries_.emplace_back(id, id);
}

void TempAssets::addPng(const std::string& id, const platform::BitmapData& picture) {
  const fs::path path = fs::path(folder_) / id;
  fs::create_directories(path.parent_path());
  writePng(path.string(), picture);
  entries_.emplace_back(id, id);
}

void TempAssets::addLink(const std::string& id, const std::string& absolutePath) {
  // Nothing is copied; the manifest points at the outside file itself.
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

// The match is case-sensitive: "a.png" gives IMAGE, "a.PNG" gives BINARY, and "fonts/x.fnt" gives
// TEXT.
std::string assetType(const std::string& id) {
  const std::string ext = fs::path(id).extension().string();
  if (ext == ".png") return "IMAGE";
  if (ext == ".ttf") return "FONT";
  if (ext == ".fnt" || ext == ".xml" || ext == ".txt") return "TEXT";
  return "BINARY";
}

}  // namespace testsupport
