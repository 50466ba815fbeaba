#pragma once

// The threads that blend the shapes of a picture in bands of rows, beside the thread that draws
// them.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace platform {

namespace raster {

// Draws band `band` of the `bands` of a job; library is the rasteriser of the thread that draws
// it.
using BandFn = void (*)(const void* job, FT_Library library, int band, int bands);

// Draws bands 0 to bands - 1 of the job on the pool's threads and on this one (with library),
// each band on one thread, and returns when all are drawn. False, having drawn nothing, when
// there is no pool to draw with now: one thread is asked for, or another thread draws on the
// pool at the same time; the caller then draws the bands alone.
bool runBands(BandFn fn, const void* job, int bands, FT_Library library);

// The threads that draw bands now, the one that asks among them: 1 when there is no pool. Starts
// the pool when there is none yet.
int shapeThreads();
// The work that pays for a thread more, as setShapeWorkPerThread asked (0: the default).
int64_t shapeWorkPerThread();

}  // namespace raster

// How many threads blend the shapes drawn onto a surface, in bands of rows (the one that draws
// them among them; the picture is the same whatever the number): by default as many as the cores
// the process may run on, at most 8, used for the pictures whose work pays for them and while
// they cost no more than they give (raster/ThreadCost). With one, every shape is blended as it
// is drawn. For tests and measurements; 0 goes back to the default.
void setShapeThreads(int threads);
// For tests: the threads are started again for the next shapes drawn, and from now on
// the start of the worker-th of them (from 1, the first beside the thread that draws) fails as
// it does under a limit on the tasks a user may run; 0 lets every thread start.
void failShapeThreadStart(int worker);
// For tests: a thread more for every this much work (pixels of the shapes' boxes, summed), so
// that few shapes are blended in bands too; 0 goes back to the default.
void setShapeWorkPerThread(int64_t pixels);

}  // namespace platform
