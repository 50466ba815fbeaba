#include "platform/Assets.h"

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "platform/Error.h"
#include "platform/ImageDecoder.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"

namespace platform::Assets {

namespace {

struct Entry {
  std::string type;
  std::string path;
};

struct Store {
  std::string manifestPath;
  std::map<std::string, Entry> entries;
  std::map<std::string, BitmapDataPtr> bitmaps;
  bool livereload = false;
  std::filesystem::file_time_type modified{};
  // The time of the catalogue when a live re-read last failed: told once, not at every look.
  std::optional<std::filesystem::file_time_type> failed;
  double lastCheck = -1;
};

Store& store() {
  static Store s;
  return s;
}

// A malformed line is echoed at most this many characters long.
constexpr size_t kEchoLimit = 200;

// The first `limit` characters of a line; a character is counted at its first byte, so a UTF-8
// sequence is never split.
std::string firstCharacters(const std::string& line, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool continues = (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80;
    if (!continues && count++ == limit) return line.substr(0, i);
  }
  return line;
}

// False, with the reason in `why`, when the file cannot be read; the store is then unchanged.
bool readCatalogue(Store& s, std::string& why) {
  std::string text;
  if (!RegularFile::read(s.manifestPath, text, why)) return false;
  std::istringstream in(text);
  const std::filesystem::path base = std::filesystem::path(s.manifestPath).parent_path();
  std::map<std::string, Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id, type, path;
    if (!std::getline(fields, id, '\t') || !std::getline(fields, type, '\t') ||
        !std::getline(fields, path) || id.empty() || path.empty()) {
      trace("Skipping a malformed catalogue line: " + firstCharacters(line, kEchoLimit));
      continue;
    }
    entries[id] = {type, (base / path).string()};
  }
  s.entries = std::move(entries);
  s.bitmaps.clear();
  std::error_code ec;
  s.modified = std::filesystem::last_write_time(s.manifestPath, ec);
  return true;
}

void warnUnread(const Store& s, const std::string& why,
                SourceLocation where = SourceLocation::current()) {
  trace("Warning: could not read the asset catalogue \"" + s.manifestPath + "\": " + why, where);
}

}  // namespace

void initializeFrom(const std::string& manifestPath, bool livereload) {
  Store& s = store();
  s = Store{};
  s.manifestPath = manifestPath;
  s.livereload = livereload;
  if (std::string why; !readCatalogue(s, why)) warnUnread(s, why);
}

void initialize(bool livereload) {
  initializeFrom("manifest", livereload);
}

void poll(double nowMs) {
  Store& s = store();
  if (!s.livereload) return;
  if (s.lastCheck >= 0 && nowMs - s.lastCheck < 2000) return;
  s.lastCheck = nowMs;
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(s.manifestPath, ec);
  if (ec || t <= s.modified) return;
  // A catalogue that cannot be read leaves the store as it was, and is tried again at each look.
  if (std::string why; !readCatalogue(s, why)) {
    if (s.failed != t) warnUnread(s, why);
    s.failed = t;
  }
}

bool exists(const std::string& id) {
  return store().entries.count(id) > 0;
}

std::string getPath(const std::string& id) {
  auto it = store().entries.find(id);
  return it == store().entries.end() ? std::string() : it->second.path;
}

std::string getType(const std::string& id) {
  auto it = store().entries.find(id);
  return it == store().entries.end() ? std::string() : it->second.type;
}

std::string getText(const std::string& id) {
  const std::string path = getPath(id);
  if (path.empty()) throw Error("There is no text asset with the id \"" + id + "\"");
  std::string text, why;
  if (!RegularFile::read(path, text, why)) {
    throw Error("Cannot read the text asset \"" + path + "\": " + why);
  }
  return text;
}

BitmapDataPtr getBitmapData(const std::string& id) {
  Store& s = store();
  if (auto it = s.bitmaps.find(id); it != s.bitmaps.end()) return it->second;
  const std::string path = getPath(id);
  if (path.empty()) {
    trace("There is no image asset with the id \"" + id + "\"");
    return nullptr;
  }
  BitmapDataPtr bmp = decodePngFile(path);
  s.bitmaps[id] = bmp;
  return bmp;
}

void clearCache() {
  store().bitmaps.clear();
}

}  // namespace platform::Assets
