/*
 * Loads font files with FreeType and keeps two process-wide maps: a registry keyed by family name
 * and bold flag, which find searches, and a path cache, which lets Assets::getFont read each file
 * once. Each Font holds a shared_ptr to the engine and owns its file's bytes, so both the FreeType
 * library and the memory a face reads from outlive that face. fromFile builds a font, registerFont
 * publishes it, and clearRegistry empties both maps.
 */
#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>

#include "platform/Assets.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"

namespace platform {

// The FreeType library, shared by every font made with it.
struct FontEngine {
  FontEngine();
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;
  static std::shared_ptr<FontEngine> get();
  void* library = nullptr;
};

namespace {

std::map<std::pair<std::string, bool>, FontPtr>& registry() {
  static std::map<std::pair<std::string, bool>, FontPtr> fonts;
  return fonts;
}

std::map<std::string, FontPtr>& loadedByPath() {
  static std::map<std::string, FontPtr> fonts;
  return fonts;
}

}  // namespace

std::shared_ptr<FontEngine> FontEngine::get() {
  // One engine is made on the first call; this static and every font's copy keep it alive.
  static std::shared_ptr<FontEngine> engine = std::make_shared<FontEngine>();
  return engine;
}

FontEngine::FontEngine() {
  FT_Library lib = nullptr;
  // On failure the library stays null, and fromFile then reports the failure instead of loading.
  if (FT_Init_FreeType(&lib) == 0) library = lib;
}

FontEngine::~FontEngine() {
  if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

Font::Font(void* face, std::string name, bool isBold, std::string file,
           std::shared_ptr<FontEngine> engine, std::unique_ptr<const std::string> data)
    : fontName(std::move(name)),
      bold(isBold),
      path(std::move(file)),
      engine_(std::move(engine)),
      data_(std::move(data)),
      face_(face) {}

Font::~Font() {
  FT_Done_Face(static_cast<FT_Face>(face_));
}

FontPtr Font::fromFile(const std::string& path, std::string& why) {
  auto engine = FontEngine::get();
  if (!engine->library) {
    why = "the font engine did not start";
    return nullptr;
  }
  // The file is read whole (only a regular file of a sane size) and the face made from memory.
  auto data = std::make_unique<std::string>();
  // FreeType reads a memory face from this buffer for the face's whole life, so the bytes are
  // moved into the Font.
  if (!RegularFile::read(path, *data, why)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(static_cast<FT_Library>(engine->library),
                         reinterpret_cast<const FT_Byte*>(data->data()), FT_Long(data->size()), 0,
                         &face) != 0) {
    why = "not a font file";
    return nullptr;
  }
  if (!FT_IS_SCALABLE(face) || !face->family_name) {
    // No Font owns this face yet, so it is released here.
    FT_Done_Face(face);
    why = "not a scalable font with a family name";
    return nullptr;
  }
  const bool isBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  // The constructor is private, so make_shared cannot reach it.
  return FontPtr(
      new Font(face, face->family_name, isBold, path, std::move(engine), std::move(data)));
}

void Font::registerFont(const FontPtr& font) {
  // The same family and style replaces the earlier entry.
  if (font) registry()[{font->fontName, font->bold}] = font;
}

FontPtr Font::find(const std::string& fontName, bool bold) {
  auto& fonts = registry();
  if (auto it = fonts.find({fontName, bold}); it != fonts.end()) return it->second;
  // Either style stands in for the other, so asking for regular when only bold is registered
  // returns the bold font.
  if (auto it = fonts.find({fontName, !bold}); it != fonts.end()) return it->second;
  return nullptr;
}

void Font::clearRegistry() {
  registry().clear();
  loadedByPath().clear();
}

namespace Assets {

FontPtr getFont(const std::string& id) {
  if (!exists(id) || getType(id) != "FONT") {
    trace("There is no Font asset with an ID of \"" + id + "\"");
    return nullptr;
  }
  const std::string path = getPath(id);
  auto& loaded = loadedByPath();
  // The cache is keyed by path, so two ids naming one file share a single Font.
  if (auto it = loaded.find(path); it != loaded.end()) return it->second;
  std::string why;
  FontPtr font = Font::fromFile(path, why);
  if (!font) {
    // Failures are not cached, so a later call reads the file again.
    trace("Cannot read the font \"" + path + "\": " + why);
    return nullptr;
  }
  loaded[path] = font;
  Font::registerFont(font);
  return font;
}

}  // namespace Assets

}  // namespace platform
