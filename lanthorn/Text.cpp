#include "lanthorn/Text.h"

#include "lanthorn/Gfx.h"

// PLACEHOLDER until the text module lands.
namespace lanthorn::Text {

void init(platform::Stage*) {
  drawto = Gfx::backbuffer;
  inputmaxlength = 40;
}
void setfont(const std::string&, double) {}
void drawstringinput() {}

}  // namespace lanthorn::Text
