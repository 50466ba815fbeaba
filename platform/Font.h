#pragma once

#include <memory>
#include <string>

namespace platform {

struct FontEngine;

// A TrueType (or OpenType) font read with FreeType. Loading it through Assets::getFont
// registers it under its family name, which is the name a TextFormat gives to find it.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads the font file; null, with the reason in `why`, when it cannot be read as a font.
  static std::shared_ptr<Font> fromFile(const std::string& path, std::string& why);

  // Makes the font findable by its family name (a later font of the same family and style
  // replaces an earlier one).
  static void registerFont(const std::shared_ptr<Font>& font);
  // The registered font of a family, the bold one when bold is asked for and registered;
  // otherwise the regular one (drawn emboldened when bold is asked for). Null when no font of
  // the family is registered.
  static std::shared_ptr<Font> find(const std::string& fontName, bool bold);
  // Forgets every registered font (tests).
  static void clearRegistry();

  // The family name the font reports, e.g. "DejaVu Sans".
  const std::string fontName;
  const bool bold;
  const std::string path;

  // The FreeType face (FT_Face); only the text code of the platform uses it.
  void* face() const { return face_; }

 private:
  Font(void* face, std::string name, bool isBold, std::string file,
       std::shared_ptr<FontEngine> engine, std::unique_ptr<const std::string> data);
  // The FreeType library outlives every face made with it.
  std::shared_ptr<FontEngine> engine_;
  // The file's bytes, which the face reads from for as long as it lives.
  std::unique_ptr<const std::string> data_;
  void* face_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace platform
