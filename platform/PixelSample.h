#pragma once

// Nearest sampling of a source picture along a row of target pixels, as BitmapData::draw reads a
// turned or scaled picture: four pixels' centres at a time through the inverse matrix where the
// processor has AVX2 (chosen when the program runs), the same sums in the same order as one
// pixel at a time, so the same pixels.

#include <cstddef>
#include <cstdint>

namespace platform::pixelsample {

// What a row of samples needs: the inverse matrix's parts for the row (a centre at (cx, cy)
// reads the source at u = a cx + cu + tx, v = b cx + cv + ty, where cu = c cy and cv = d cy), the
// source, the bits to set in every sample read (alpha of an opaque source) and the colour
// transform's table (a channel in each of four tables of 256, or null).
struct Row {
  double a, cu, tx;
  double b, cv, ty;
  const uint32_t* source;
  int width, height;
  uint32_t set;
  const uint32_t (*colour)[256];
};

// A pixel through a colour transform's tables (a channel in each of four tables of 256).
inline uint32_t transform(const uint32_t (*colour)[256], uint32_t s) {
  return colour[3][s >> 24] | colour[2][(s >> 16) & 0xFF] | colour[1][(s >> 8) & 0xFF] |
         colour[0][s & 0xFF];
}

// The sample of the pixel centred at cx: 0 where the centre falls outside the source (for u >= 0
// truncation is floor, and floor(u) lies in [0, width) exactly when u does).
inline uint32_t sampleOne(const Row& r, double cx) {
  const double u = r.a * cx + r.cu + r.tx;
  const double v = r.b * cx + r.cv + r.ty;
  if (!(u >= 0 && v >= 0 && u < r.width && v < r.height)) return 0;
  const uint32_t s = r.source[size_t(int(v)) * size_t(r.width) + size_t(int(u))] | r.set;
  return r.colour ? transform(r.colour, s) : s;
}

// The samples of the n pixels from x0 on, into out; four at a time with AVX2 where the processor
// has it (unless oneByOne).
void sampleRow(const Row& r, int x0, int n, uint32_t* out, bool oneByOne = false);

// Whether sampleRow goes four at a time on this processor.
bool wide();

}  // namespace platform::pixelsample
