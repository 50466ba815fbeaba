#pragma once

#include <memory>
#include <string>

#include "platform/BitmapData.h"

namespace platform {

class Sound;
class Font;

// The asset store and its catalogue. The catalogue is the file "manifest" in the working
// directory: one asset a line, "id<TAB>type<TAB>path" (path relative to the catalogue's
// folder); blank lines and lines starting with '#' are skipped. Types: IMAGE, TEXT, FONT,
// SOUND, MUSIC, BINARY.
namespace Assets {

// Reads the catalogue; with livereload it is read again (see poll) whenever its modification
// time has grown. A catalogue that cannot be read leaves the store empty and writes one trace
// line.
void initialize(bool livereload = false);
// Reads the catalogue at a given path (tests), replacing the store's contents.
void initializeFrom(const std::string& manifestPath, bool livereload = false);
// The live-reload check, called by the event loop; looks at the file every 2000 ms.
void poll(double nowMs);

bool exists(const std::string& id);
// The file an id stands for, or "" when the catalogue does not list it.
std::string getPath(const std::string& id);
// The type the catalogue gives an id, or "" when it does not list it.
std::string getType(const std::string& id);
// The whole file as text; throws platform::Error when the id is not listed or unreadable.
std::string getText(const std::string& id);

// A decoded image, cached: the same surface for the same id every time. Null when the id is
// not listed; throws platform::Error when the file is missing or not a valid PNG.
BitmapDataPtr getBitmapData(const std::string& id);

// Sound effects are decoded once; songs are streamed. Null when the id is not listed or the
// file cannot be opened.
std::shared_ptr<Sound> getSound(const std::string& id);
std::shared_ptr<Sound> getMusic(const std::string& id);

// A TrueType font, loaded once per file and registered under its family name (Font::find).
// Null, with a trace line, when the catalogue lists no font under the id or the file cannot be
// read as a font.
std::shared_ptr<Font> getFont(const std::string& id);

// Drops every cached asset (tests).
void clearCache();

}  // namespace Assets
}  // namespace platform
