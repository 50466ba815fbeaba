#pragma once

// How a shape's coverage reaches the target: large shapes are drawn in bands of rows on a pool
// of threads.

#include <cstdint>

#include "platform/BitmapData.h"
#include "platform/raster/SpanWriter.h"

namespace platform::raster {

// Where a shape's pixels reach the target (but for a piece of a single pixel, which the shape
// blends itself): blends sources[coverage] source-over into every pixel of box (already clipped
// to the target) that the coverage reaches. A large shape is drawn in bands on several threads,
// each writing only its own rows. False when the rasteriser fails.
bool blendShape(BitmapData& target, const PixelBox& box, const Coverage& coverage,
                const uint32_t (&sources)[256]);

}  // namespace platform::raster
