#pragma once

// The order in which the window's renderer is asked for, with what is done between the tries.
//
// With a graphics device: the renderer the flags want, then SDL's software renderer, then any
// renderer SDL can make. Without one, the software renderer is wanted, and first on the
// window's own surface (SDL_HINT_FRAMEBUFFER_ACCELERATION "0"), which is the cheapest where the
// video driver has such a surface (X11). Some drivers have none (Wayland): there SDL gives a
// software window surface only through a texture, so the hint is dropped, SDL's video started
// again (it settles the question once per start) with the window made anew, and the software
// renderer asked for again; then any renderer.

#include <SDL.h>

#include <functional>

namespace platform::RendererChoice {

// What making the renderer takes; the program passes SDL's calls, tests fakes that record.
struct Steps {
  // A renderer for the window with SDL's renderer flags (0: any), or null with SDL's error set.
  std::function<SDL_Renderer*(Uint32 flags)> create;
  // Starts SDL's video again and makes the window anew; false, with SDL's error set, when that
  // fails. Called with the hint dropped.
  std::function<bool()> restartVideo;
};

// The first renderer made, or null with SDL's error of the last try.
SDL_Renderer* create(Uint32 wanted, bool softwareOnly, const Steps& steps);

}  // namespace platform::RendererChoice
