/*
 * Returns the first renderer that the steps make. The software-only path first asks with the
 * window-surface hint at "0", then restarts video without the hint and asks again.
 */
#include "platform/RendererChoice.h"

namespace platform::RendererChoice {

SDL_Renderer* create(Uint32 wanted, bool softwareOnly, const Steps& steps) {
  if (!softwareOnly) {
    if (SDL_Renderer* r = steps.create(wanted)) return r;
    if (SDL_Renderer* r = steps.create(SDL_RENDERER_SOFTWARE)) return r;
    return steps.create(0);
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Renderer* r = steps.create(SDL_RENDERER_SOFTWARE)) return r;
  // Dropped before the restart, which restartVideo expects.
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (!steps.restartVideo()) return nullptr;
  if (SDL_Renderer* r = steps.create(SDL_RENDERER_SOFTWARE)) return r;
  return steps.create(0);
}

}  // namespace platform::RendererChoice
