#include "platform/PixelBlend.h"

#if defined(QUORLEN_BLEND4) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QUORLEN_BLEND8 1
#endif

namespace platform::pixelblend {

namespace {

void rowOneByOne(uint32_t* dst, const uint32_t* src, int n, bool opaqueTarget) {
  for (int i = 0; i < n; ++i) dst[i] = BitmapData::blend(dst[i], src[i], opaqueTarget);
}

void spanOneByOne(uint32_t* dst, uint32_t src, int n, bool opaqueTarget) {
  for (int i = 0; i < n; ++i) dst[i] = BitmapData::blend(dst[i], src, opaqueTarget);
}

#if defined(QUORLEN_BLEND4)

// Four pixels of a row from i on, each with its own source.
inline void rowFour(uint32_t* dst, const uint32_t* src, bool opaqueTarget) {
  const Quad s = load(src);
  if (allClear(s)) return;
  if (!blendFour(dst, s, opaqueTarget)) rowOneByOne(dst, src, 4, opaqueTarget);
}

// Four pixels of a span of one colour.
inline void spanFour(uint32_t* dst, const OverOne& one, uint32_t src, bool opaqueTarget) {
  const Quad d = load(dst);
  if (opaqueTarget || allOpaque(d)) {
    store(dst, one.over(d));
  } else {
    spanOneByOne(dst, src, 4, opaqueTarget);
  }
}

void row4(uint32_t* dst, const uint32_t* src, int n, bool opaqueTarget) {
  int i = 0;
  for (; i + 4 <= n; i += 4) rowFour(dst + i, src + i, opaqueTarget);
  rowOneByOne(dst + i, src + i, n - i, opaqueTarget);
}

void span4(uint32_t* dst, uint32_t src, int n, bool opaqueTarget) {
  const OverOne one(src);
  int i = 0;
  for (; i + 4 <= n; i += 4) spanFour(dst + i, one, src, opaqueTarget);
  spanOneByOne(dst + i, src, n - i, opaqueTarget);
}

void fill4(uint32_t* dst, uint32_t v, int64_t n) {
  const Quad q = splat(v);
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) store(dst + i, q);
  for (; i < n; ++i) dst[i] = v;
}

#else

void fill1(uint32_t* dst, uint32_t v, int64_t n) {
  for (int64_t i = 0; i < n; ++i) dst[i] = v;
}

#endif

#if defined(QUORLEN_BLEND8)

// The same steps as the four-pixel ones, on eight pixels in the two halves of a 256-bit
// register (the unpacking and packing of bytes work on each half apart, so the pixels come
// back in their order).
#define QUORLEN_AVX2 __attribute__((target("avx2")))

using Oct = __m256i;

QUORLEN_AVX2 inline Oct load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const Oct*>(p));
}
QUORLEN_AVX2 inline void store8(uint32_t* p, Oct v) {
  _mm256_storeu_si256(reinterpret_cast<Oct*>(p), v);
}
QUORLEN_AVX2 inline Oct splat8(uint32_t v) {
  return _mm256_set1_epi32(int(v));
}
QUORLEN_AVX2 inline bool allOpaque8(Oct d) {
  const Oct ones = _mm256_set1_epi32(-1);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(d, splat8(0x00FFFFFFu)), ones)) ==
         -1;
}
QUORLEN_AVX2 inline bool allClear8(Oct s) {
  return _mm256_testz_si256(s, splat8(0xFF000000u)) != 0;
}
QUORLEN_AVX2 inline Oct div255x8(Oct t) {
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Half of overOpaque8: the pixels of s16 and d16, a channel in each 16-bit lane.
QUORLEN_AVX2 inline Oct overOpaqueLanes(Oct s16, Oct d16) {
  Oct a = _mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const Oct t = _mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), a),
      _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(d16, 8), d16), _mm256_set1_epi16(128)));
  return div255x8(t);
}

// Eight sources over eight opaque destinations, as overOpaque.
QUORLEN_AVX2 inline Oct overOpaque8(Oct d, Oct s) {
  const Oct zero = _mm256_setzero_si256();
  const Oct lo = overOpaqueLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
  const Oct hi = overOpaqueLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
  return _mm256_or_si256(_mm256_packus_epi16(lo, hi), splat8(0xFF000000u));
}

// One colour over eight opaque destinations at a time, as OverOne.
class OverOne8 {
 public:
  QUORLEN_AVX2 explicit OverOne8(uint32_t src) {
    const uint32_t sa = src >> 24;
    const Oct s16 = _mm256_unpacklo_epi8(splat8(src), _mm256_setzero_si256());
    k_ = _mm256_add_epi16(_mm256_mullo_epi16(s16, _mm256_set1_epi16(short(sa))),
                          _mm256_set1_epi16(128));
    ia_ = _mm256_set1_epi16(short(255 - sa));
  }
  QUORLEN_AVX2 Oct over(Oct d) const {
    const Oct zero = _mm256_setzero_si256();
    const Oct lo =
        div255x8(_mm256_add_epi16(k_, _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ia_)));
    const Oct hi =
        div255x8(_mm256_add_epi16(k_, _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), ia_)));
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), splat8(0xFF000000u));
  }

 private:
  Oct k_, ia_;
};

// The loops below run their eight-pixel steps in an inner loop with no call in it, and leave it
// for a group with a pixel that is not opaque: a call in the loop would make the compiler keep
// the constants in memory and load them again for every group.

QUORLEN_AVX2 void row8(uint32_t* dst, const uint32_t* src, int n, bool opaqueTarget) {
  int i = 0;
  while (i + 8 <= n) {
    for (; i + 8 <= n; i += 8) {
      const Oct s = load8(src + i);
      if (allClear8(s)) continue;
      const Oct d = load8(dst + i);
      if (!opaqueTarget && !allOpaque8(d)) break;
      store8(dst + i, overOpaque8(d, s));
    }
    if (i + 8 > n) break;
    rowOneByOne(dst + i, src + i, 8, opaqueTarget);
    i += 8;
  }
  if (i + 4 <= n) {
    rowFour(dst + i, src + i, opaqueTarget);
    i += 4;
  }
  rowOneByOne(dst + i, src + i, n - i, opaqueTarget);
}

QUORLEN_AVX2 void span8(uint32_t* dst, uint32_t src, int n, bool opaqueTarget) {
  int i = 0;
  if (n >= 8) {
    const OverOne8 one(src);
    while (i + 8 <= n) {
      if (opaqueTarget) {
        for (; i + 8 <= n; i += 8) store8(dst + i, one.over(load8(dst + i)));
        break;
      }
      for (; i + 8 <= n; i += 8) {
        const Oct d = load8(dst + i);
        if (!allOpaque8(d)) break;
        store8(dst + i, one.over(d));
      }
      if (i + 8 > n) break;
      spanOneByOne(dst + i, src, 8, opaqueTarget);
      i += 8;
    }
  }
  if (i + 4 <= n) {
    spanFour(dst + i, OverOne(src), src, opaqueTarget);
    i += 4;
  }
  spanOneByOne(dst + i, src, n - i, opaqueTarget);
}

QUORLEN_AVX2 void fill8(uint32_t* dst, uint32_t v, int64_t n) {
  const Oct q = splat8(v);
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) store8(dst + i, q);
  if (i + 4 <= n) {
    store(dst + i, splat(v));
    i += 4;
  }
  for (; i < n; ++i) dst[i] = v;
}

#endif

}  // namespace

const Loops& baseLoops() {
#if defined(QUORLEN_BLEND4)
  static const Loops loops{"sse2", row4, span4, fill4};
#else
  static const Loops loops{"scalar", rowOneByOne, spanOneByOne, fill1};
#endif
  return loops;
}

const Loops* avx2Loops() {
#if defined(QUORLEN_BLEND8)
  static const Loops loops{"avx2", row8, span8, fill8};
  static const bool has = __builtin_cpu_supports("avx2");
  return has ? &loops : nullptr;
#else
  return nullptr;
#endif
}

}  // namespace platform::pixelblend
