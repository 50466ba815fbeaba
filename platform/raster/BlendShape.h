#pragma once

// The way into the target for every shape: its coverage blended with its colour, large shapes
// in bands of rows on the pool of threads.

#include <cstdint>

#include "platform/BitmapData.h"
#include "platform/raster/Coverage.h"

namespace platform::raster {

// Where a shape's pixels reach the target (but for a piece of a single pixel, which the shape
// blends itself): blends sources[coverage] source-over into every pixel of box (already clipped
// to the target) that the coverage reaches. A large shape is drawn in bands on several threads,
// each writing only its own rows. False when the rasteriser fails.
bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]);

}  // namespace platform::raster
