#pragma once

// Showing the stage in the window. A frame is the Bitmaps on the stage, bottom first (visible,
// with pixels, not disposed), each scaled and placed as its x, y, width and height say, composed
// down the display list from where the stage itself lands in the window, and drawn with nearest
// sampling (or linear, where the Bitmap smooths) over the stage colour.
//
// Each bitmap's pixels live in a texture of their own; only the box a surface reports written
// since the last look is compared with the pixels last uploaded, and only its rows that differ
// are uploaded again. A frame that would show exactly what the window shows already (the same
// bitmaps in the same places with the same pixels, over the same colour) is not presented again
// unless the window asked for it (invalidate). With SDL's software renderer, which keeps the last
// frame in the window, a frame of one picture scaled by whole numbers to whole pixels is drawn
// again only where its pixels changed. Textures of bitmaps that a frame no longer shows are
// destroyed.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/DisplayObject.h"

namespace platform::FramePresenter {

// Where a Bitmap lands in the window: scale and translation, composed down the display list.
struct Placement {
  double sx = 1, sy = 1, tx = 0, ty = 0;
};

// Draws into the window's renderer from now on (the renderer stays the caller's).
void attach(SDL_Renderer* renderer);
// Destroys the textures and forgets the renderer and the frame shown; before the renderer goes.
void detach();

// The window needs drawing again (it was shown, uncovered or resized): the next present draws
// and presents even a frame that is the same.
void invalidate();
bool invalidated();

// Shows the stage placed in the window as given, unless the window shows exactly that already.
void present(const Stage& stage, const Placement& placement);

// Draws the stage into the renderer as present would and reads the window's pixels back
// (0xAARRGGBB, row by row); empty, with no size, without a renderer or when SDL cannot read.
std::vector<uint32_t> readPixels(const Stage& stage, const Placement& placement, int& width,
                                 int& height);

}  // namespace platform::FramePresenter
