// The bitmap-font description reader: any bytes as the description of a font whose page is a
// small atlas. A font that comes out is also laid out and drawn through a bitmap text field, so
// odd metrics (huge advances, offsets, heights) reach the measuring and rendering code.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lanthorn/bitmapFont/BitmapFont.h"
#include "lanthorn/bitmapFont/BitmapTextField.h"
#include "platform/Error.h"
#include "platform/Xml.h"

using lanthorn::bitmapFont::BitmapFont;
using lanthorn::bitmapFont::BitmapTextField;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitmapFont::clearFonts();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const platform::XmlDocument description(text);
    auto atlas = std::make_shared<platform::BitmapData>(64, 32, true, 0xFFFFFFFF);
    const auto font = BitmapFont::fromAngelCode(atlas, description);
    // As the text module uses it: "???" measured, then texts laid out and drawn.
    BitmapTextField field(font);
    field.set_text("???");
    field.textHeight();
    field.set_background(false);
    field.set_text("Hello, world!\tA B\nj<W>&\"?");
    field.textWidth();
    field.getStringWidth("quorlen");
    // Wrapping, a size and a border take the other layout and drawing paths.
    field.set_autoSize(false);
    field.set_width(40);
    field.set_size(2);
    field.setBorderStyle(lanthorn::bitmapFont::TextBorderStyle::OUTLINE, 0xFF000000, 1, 1);
    field.set_text("wrapping a longer line of text here");
  } catch (const platform::Error&) {
    // A description the reader refuses: its error text is the expected outcome.
  }
  BitmapFont::clearFonts();
  return 0;
}
