#pragma once

// Whether the threads that blend a surface's shapes pay for themselves there.

#include <cstdint>

namespace platform::raster {

// What the threads cost on top of one thread's blending grows with the spans of the shapes
// against their work (the pixels of their boxes): the spans of an outline that reaches several
// bands are kept, handed over and read again by the threads that blend those bands, where one
// thread blends each span as the rasteriser gives it. Large filled shapes have few spans for
// their pixels (about one for every 100 pixels of their boxes: the threads cost about one and a
// half times one thread's CPU time, for a picture two to three times as quick); crowds of
// outlines (rings, the edges of boxes) three times as many or more, where the threads cost
// twice one thread's CPU time or more. So threads are used only while the shapes drawn have at
// most kMostSpansPerWork spans (as the shapes tell: an outline about two a row for each of its
// contours; kept spans their number; a box one a row) for each unit of work, as counted over
// the last picture's worth of work, whether the shapes waited or were blended as drawn.
class ThreadCost {
 public:
  static constexpr double kMostSpansPerWork = 0.02;

  // Counts a shape's work and spans; pictureWork is the work of a whole picture, over which the
  // shapes are counted.
  void count(int64_t work, int64_t spans, int64_t pictureWork);
  bool threadsPay() const { return threadsPay_; }

 private:
  bool threadsPay_ = true;
  int64_t work_ = 0, spans_ = 0;
};

}  // namespace platform::raster
