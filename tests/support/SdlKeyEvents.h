#pragma once

// SDL's keyboard events as a test feeds them to the key merger or pushes them on SDL's queue.

#include <SDL.h>

namespace testsupport {

// A key-down or key-up (`type`) of the key with the symbol and position, with the modifiers.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0,
                   bool repeat = false);

// The text a key or an input method types, in UTF-8.
SDL_Event textEvent(const char* text);

}  // namespace testsupport
