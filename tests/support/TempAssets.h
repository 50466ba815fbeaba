#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/BitmapData.h"

namespace testsupport {

// A throw-away asset catalogue in a fresh temporary folder: add files (or entries that point at
// files elsewhere, such as a system font), then load() writes the catalogue and makes the asset
// store read it. The folder is removed, and the store's caches dropped, on destruction.
class TempAssets {
 public:
  TempAssets();
  ~TempAssets();
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // Writes a file under the folder at the id's path and lists it.
  void addText(const std::string& id, const std::string& content);
  void addPng(const std::string& id, const platform::BitmapData& picture);
  // Lists an id for a file that lives elsewhere (absolute path).
  void addLink(const std::string& id, const std::string& absolutePath);
  // Writes the catalogue and points the asset store at it.
  void load();

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::vector<std::pair<std::string, std::string>> entries_;  // id, path
};

// The catalogue type the build gives a file by its extension.
std::string assetType(const std::string& id);

}  // namespace testsupport
