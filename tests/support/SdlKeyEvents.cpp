/*
 * Builds zero-filled SDL key and text events. The key state follows the type: it is pressed only
 * for SDL_KEYDOWN and released for anything else.
 */
#include "tests/support/SdlKeyEvents.h"

#include <cstring>

namespace testsupport {

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, bool repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event textEvent(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // At most one byte less than the buffer is copied, so the zeroed last byte keeps the text
  // terminated; longer text is cut off.
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  return e;
}

}  // namespace testsupport
