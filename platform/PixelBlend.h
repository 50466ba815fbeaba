#pragma once

// Source-over of straight-alpha pixels four at a time, where the processor has SSE2 (every
// x86-64 does), or eight at a time where it has AVX2 (chosen when the program runs): the loops
// of shapes and images blend whole groups with one step, and fall back to BitmapData::blend one
// pixel at a time elsewhere. The results are bit for bit those of BitmapData::blend. Plain
// fills of a row go many at a time too.

#include <cstdint>

#include "platform/BitmapData.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUORLEN_BLEND4 1
#endif

namespace platform::pixelblend {

#if defined(QUORLEN_BLEND4)

using Quad = __m128i;

inline Quad load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const Quad*>(p));
}
inline void store(uint32_t* p, Quad v) {
  _mm_storeu_si128(reinterpret_cast<Quad*>(p), v);
}
inline Quad quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return _mm_setr_epi32(int(a), int(b), int(c), int(d));
}
inline Quad splat(uint32_t v) {
  return _mm_set1_epi32(int(v));
}

// (t + (t >> 8)) >> 8 in every 16-bit lane, which is (t * 257) >> 16 for every t.
inline Quad div255(Quad t) {
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// True when every one of the four pixels has alpha 255.
inline bool allOpaque(Quad d) {
  const Quad ones = _mm_set1_epi32(-1);
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(d, splat(0x00FFFFFFu)), ones)) == 0xFFFF;
}

// True when every one of the four pixels has alpha 0.
inline bool allClear(Quad s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128())) == 0xFFFF;
}

// Four sources over four opaque destinations: (s sa + d (255 - sa) + 128) rounded by
// (t + (t >> 8)) >> 8 a channel, in 16-bit lanes (no sum exceeds 65407), alpha 255. The sum is
// worked out as (s - d) sa + 256 d - d + 128, which wraps in between but not at the end.
inline Quad overOpaque(Quad d, Quad s) {
  const Quad zero = _mm_setzero_si128();
  const Quad c128 = _mm_set1_epi16(128);
  auto half = [&](Quad s16, Quad d16) {
    // Each pixel's alpha (the last of its four lanes) into all four of its lanes.
    Quad a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const Quad t = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(s16, d16), a),
                                 _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(d16, 8), d16), c128));
    return div255(t);
  };
  const Quad lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
  const Quad hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
  return _mm_or_si128(_mm_packus_epi16(lo, hi), splat(0xFF000000u));
}

// Source-over of one colour over opaque destinations, four at a time, with the colour's part of
// each channel (s sa + 128) worked out once.
class OverOne {
 public:
  explicit OverOne(uint32_t src) {
    const uint32_t sa = src >> 24;
    const Quad s16 = _mm_unpacklo_epi8(splat(src), _mm_setzero_si128());
    k_ = _mm_add_epi16(_mm_mullo_epi16(s16, _mm_set1_epi16(short(sa))), _mm_set1_epi16(128));
    ia_ = _mm_set1_epi16(short(255 - sa));
  }
  Quad over(Quad d) const {
    const Quad zero = _mm_setzero_si128();
    auto half = [&](Quad d16) { return div255(_mm_add_epi16(k_, _mm_mullo_epi16(d16, ia_))); };
    const Quad lo = half(_mm_unpacklo_epi8(d, zero));
    const Quad hi = half(_mm_unpackhi_epi8(d, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), splat(0xFF000000u));
  }

 private:
  Quad k_, ia_;
};

// Blends the four sources over dst[0..4) of a target (opaque when opaqueTarget); false, with
// nothing written, when some destination pixel is not opaque and the caller must go one by one.
inline bool blendFour(uint32_t* dst, Quad s, bool opaqueTarget) {
  const Quad d = load(dst);
  if (!opaqueTarget && !allOpaque(d)) return false;
  store(dst, overOpaque(d, s));
  return true;
}

#endif

// The loops over many pixels, in one version for each kind of processor; every version gives
// the same pixels.
struct Loops {
  const char* name;
  // Source-over of src[0..n) over dst[0..n).
  void (*row)(uint32_t* dst, const uint32_t* src, int n, bool opaqueTarget);
  // Source-over of the one colour src, of alpha 1 to 254, over dst[0..n).
  void (*span)(uint32_t* dst, uint32_t src, int n, bool opaqueTarget);
  // dst[0..n) = v.
  void (*fill)(uint32_t* dst, uint32_t v, int64_t n);
};

// Four pixels at a time with SSE2 (one at a time where there is none): for every processor.
const Loops& baseLoops();
// Eight pixels at a time with AVX2; null where the processor has no AVX2.
const Loops* avx2Loops();
// The fastest this processor has, chosen once.
inline const Loops& loops() {
  static const Loops& chosen = avx2Loops() ? *avx2Loops() : baseLoops();
  return chosen;
}

// dst[0..n) = v.
inline void fillSpan(uint32_t* dst, uint32_t v, int64_t n, const Loops& with = loops()) {
  if (n < 8) {
    for (int64_t i = 0; i < n; ++i) dst[i] = v;
    return;
  }
  with.fill(dst, v, n);
}

// Source-over of src[0..n) over dst[0..n).
inline void blendRow(uint32_t* dst, const uint32_t* src, int n, bool opaqueTarget,
                     const Loops& with = loops()) {
  if (n < 4) {
    for (int i = 0; i < n; ++i) dst[i] = BitmapData::blend(dst[i], src[i], opaqueTarget);
    return;
  }
  with.row(dst, src, n, opaqueTarget);
}

// Source-over of the one colour src over dst[0..n).
inline void blendSpan(uint32_t* dst, uint32_t src, int n, bool opaqueTarget,
                      const Loops& with = loops()) {
  if ((src >> 24) == 0) return;
  if ((src >> 24) == 255) {
    fillSpan(dst, src, n, with);
    return;
  }
  if (n < 4) {
    for (int i = 0; i < n; ++i) dst[i] = BitmapData::blend(dst[i], src, opaqueTarget);
    return;
  }
  with.span(dst, src, n, opaqueTarget);
}

}  // namespace platform::pixelblend
