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

// The centres of four pixels through the inverse matrix: for each lane inside the source its
// pixel's index there (a product and two sums in the order of sampleOne, so the same doubles);
// inside gets a bit for each lane inside.
QUORLEN_AVX2 inline __m128i indexFour(const Row& r, __m128i xs, int& inside) {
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
  // Centres outside give index 0, and are not read.
  const __m128i iu = _mm256_cvttpd_epi32(_mm256_and_pd(u, in));
  const __m128i iv = _mm256_cvttpd_epi32(_mm256_and_pd(v, in));
  return _mm_add_epi32(_mm_mullo_epi32(iv, _mm_set1_epi32(r.width)), iu);
}

// The pixels are read one by one: four loads cost less than a gather.
QUORLEN_AVX2 void rowFours(const Row& r, int x0, int n, uint32_t* out) {
  int i = 0;
  alignas(16) int32_t index[4];
  for (; i + 4 <= n; i += 4) {
    const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x0 + i), _mm_setr_epi32(0, 1, 2, 3));
    int inside = 0;
    _mm_store_si128(reinterpret_cast<__m128i*>(index), indexFour(r, xs, inside));
    for (int k = 0; k < 4; ++k) {
      uint32_t s = 0;
      if (inside & (1 << k)) {
        s = r.source[size_t(index[k])] | r.set;
        if (r.colour) s = transform(r.colour, s);
      }
      out[i + k] = s;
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
