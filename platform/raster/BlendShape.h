#pragma once

// The way into the target for every shape: its coverage blended with its colour, at once or,
// with threads to blend with, together with the other shapes drawn onto the target when it is
// next used.

#include <cstdint>

#include "platform/BitmapData.h"
#include "platform/raster/Coverage.h"

namespace platform::raster {

// Where a shape's pixels reach the target (but for a piece of a single pixel, which the shape
// blends itself): blends sources[coverage] source-over into every pixel of box (already clipped
// to the target) that the coverage reaches, now or when the target is next used (see
// PendingShapes). False when the rasteriser fails on a shape drawn now (one that waits and fails
// makes the target's settle() throw).
bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]);

}  // namespace platform::raster
