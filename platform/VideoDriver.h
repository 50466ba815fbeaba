#pragma once

// Which of SDL's video drivers the window opens on, and what follows from the one SDL started.
//
// Left to choose its video driver, SDL asks each it has in turn; Wayland's library, asked where
// it has nowhere to look, writes its own error line ahead of the program's, so Wayland is left
// out where no compositor can be reached. A driver that shows no window at all is what SDL falls
// back to where no display can be reached; the loop takes it for no display unless it was asked
// for by name. Whether the machine has a graphics device decides whether an accelerated
// renderer is worth asking for (RendererChoice.h).

#include <SDL.h>

#include <string>

namespace platform::VideoDriver {

// SDL_Init of the subsystems, SDL choosing the video driver as above; SDL_Init's result.
int start(Uint32 subsystems);

// Whether the video driver (a name as SDL gives it) shows no window at all: dummy, offscreen or
// evdev. Any case.
bool windowless(const std::string& driver);

// Whether the driver was asked for by name (SDL_VIDEODRIVER, one name or a list), as the
// headless tests do, rather than fallen back to.
bool askedFor(const std::string& driver);

// Whether SDL runs on its dummy or offscreen driver: there is no window manager to ask for full
// screen and nothing to accelerate with.
bool headless();

// Whether the machine has a graphics device that an accelerated renderer can use. Without one
// an OpenGL renderer runs in software (llvmpipe, under Xvfb for instance) and costs far more than
// SDL's own software renderer: half a second to start and several milliseconds a frame.
bool graphicsDevice();

}  // namespace platform::VideoDriver
