/*
 * Each call hands the pointer's visibility straight to SDL's cursor toggle.
 */
#include "platform/Mouse.h"

#include <SDL.h>

namespace platform::Mouse {

void show() {
  SDL_ShowCursor(SDL_ENABLE);
}
void hide() {
  SDL_ShowCursor(SDL_DISABLE);
}

}  // namespace platform::Mouse
