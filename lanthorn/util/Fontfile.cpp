#include "lanthorn/util/Fontfile.h"

#include <filesystem>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "platform/Assets.h"
#include "platform/Error.h"
#include "platform/Trace.h"

namespace lanthorn::util {

namespace {

// The reader's and the builder's own texts pass unchanged and do not say which file they are
// about: a trace line written just before names it.
void tracedescription(const std::string& name, const std::string& description) {
  platform::trace("Error in the font description \"" + platform::Assets::getPath(description) +
                  "\" of the font \"" + name + "\"");
}

}  // namespace

Fontfile::Fontfile(const std::string& name) {
  const std::string folder = "data/fonts/" + name + "/" + name;
  const std::string description = folder + ".fnt";
  if (platform::Assets::exists(description)) {
    type = "bitmap";
    // A description listed but unreadable, or a page that cannot be decoded, is named in an
    // error of the library's own; the XML reader's errors pass unchanged.
    std::string text;
    try {
      text = platform::Assets::getText(description);
    } catch (const platform::Error& e) {
      throw platform::Error("ERROR: Cannot set font to \"" + name + "\", its description " +
                            description + " cannot be read: " + e.what());
    }
    try {
      fontxml = std::make_shared<platform::XmlDocument>(text);
    } catch (...) {
      tracedescription(name, description);
      throw;
    }
    // Only the first page is ever read. A description without its page cannot make a font.
    const std::string pageid = folder + "_0.png";
    const std::string pagepath = platform::Assets::getPath(pageid);
    std::error_code ec;
    if (pagepath.empty() || !std::filesystem::exists(pagepath, ec)) {
      throw platform::Error("ERROR: Cannot set font to \"" + name + "\", the page picture " +
                            pageid + " of " + description + " is missing.");
    }
    platform::BitmapDataPtr page;
    try {
      page = platform::Assets::getBitmapData(pageid);
    } catch (const platform::Error& e) {
      throw platform::Error("ERROR: Cannot set font to \"" + name + "\", the page picture " +
                            pageid + " of " + description + " cannot be read: " + e.what());
    }
    if (!page) {
      throw platform::Error("ERROR: Cannot set font to \"" + name + "\", the page picture " +
                            pageid + " of " + description + " is missing.");
    }
    fontimage = whiten(*page);
    try {
      bitmapfont = bitmapFont::BitmapFont::fromAngelCode(fontimage, *fontxml);
    } catch (...) {
      tracedescription(name, description);
      throw;
    }
    typename_ = name;
    return;
  }
  type = "ttf";
  filename = folder + ".ttf";
  try {
    font = platform::Assets::getFont(filename);
  } catch (...) {
    font = nullptr;
  }
  if (!font) {
    throw platform::Error("ERROR: Cannot set font to \"" + name +
                          "\", no TTF or Bitmap Font found.");
  }
  typename_ = font->fontName;
}

platform::BitmapDataPtr Fontfile::whiten(const platform::BitmapData& page) {
  auto white = std::make_shared<platform::BitmapData>(page.width(), page.height(), true, 0);
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.getPixel(x, y) != 0) white->setPixel32(x, y, 0xFFFFFFFF);
    }
  }
  return white;
}

}  // namespace lanthorn::util
