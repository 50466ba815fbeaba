#include "platform/PixelSample.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORLEN_SAMPLE_AVX2 1
#endif

namespace platform::pixelsample {

namespace {

void rowOneByOne(const Row& r, int x0, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = sampleOne(r, (x0 + i) + 0.5);
}

#if defined(QUORLEN_SAMPLE_AVX2)

#define QUORLEN_AVX2 __attribute__((target("avx2")))

// Four samples, before the colour transform: the centres' u and v as four doubles each (a
// product and two sums in the order of sampleOne, so the same doubles), the samples gathered as
// four 32-bit lanes, 0 where the centre falls outside; inside gets a bit for each lane inside.
QUORLEN_AVX2 inline __m128i sampleFour(const Row& r, __m128i xs, int& inside) {
  const __m256d cx = _mm256_add_pd(_mm256_cvtepi32_pd(xs), _mm256_set1_pd(0.5));
  const __m256d u =
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(r.a), cx), _mm256_set1_pd(r.cu)),
                    _mm256_set1_pd(r.tx));
  const __m256d v =
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(r.b), cx), _mm256_set1_pd(r.cv)),
                    _mm256_set1_pd(r.ty));
  const __m256d zero = _mm256_setzero_pd();
  // Ordered comparisons: a centre that is not a number falls outside.
  const __m256d in = _mm256_and_pd(
      _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, zero, _CMP_GE_OQ)),
      _mm256_and_pd(_mm256_cmp_pd(u, _mm256_set1_pd(r.width), _CMP_LT_OQ),
                    _mm256_cmp_pd(v, _mm256_set1_pd(r.height), _CMP_LT_OQ)));
  inside = _mm256_movemask_pd(in);
  if (inside == 0) return _mm_setzero_si128();
  // The mask of each 64-bit lane in a 32-bit lane.
  const __m128i in32 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
      _mm256_castpd_si256(in), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
  // Centres outside read the first source pixel, and are cleared after.
  const __m128i iu = _mm256_cvttpd_epi32(_mm256_and_pd(u, in));
  const __m128i iv = _mm256_cvttpd_epi32(_mm256_and_pd(v, in));
  const __m128i index = _mm_add_epi32(_mm_mullo_epi32(iv, _mm_set1_epi32(r.width)), iu);
  const __m128i s = _mm_i32gather_epi32(reinterpret_cast<const int*>(r.source), index, 4);
  return _mm_and_si128(_mm_or_si128(s, _mm_set1_epi32(int(r.set))), in32);
}

// The colour transform's tables read one pixel at a time: gathering them costs more.
QUORLEN_AVX2 void rowFours(const Row& r, int x0, int n, uint32_t* out) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x0 + i), _mm_setr_epi32(0, 1, 2, 3));
    int inside = 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sampleFour(r, xs, inside));
    if (r.colour) {
      for (int k = 0; k < 4; ++k) {
        if (inside & (1 << k)) out[i + k] = transform(r.colour, out[i + k]);
      }
    }
  }
  rowOneByOne(r, x0 + i, n - i, out + i);
}

#endif

}  // namespace

bool wide() {
#if defined(QUORLEN_SAMPLE_AVX2)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

void sampleRow(const Row& r, int x0, int n, uint32_t* out, bool oneByOne) {
#if defined(QUORLEN_SAMPLE_AVX2)
  if (!oneByOne && wide()) {
    rowFours(r, x0, n, out);
    return;
  }
#endif
  rowOneByOne(r, x0, n, out);
}

}  // namespace platform::pixelsample
