#include "platform/PixelSample.h"

#include <algorithm>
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

// The indices of a piece first, four at a time, then the pixels read one by one (four loads cost
// less than a gather) in a loop of their own with no branch: a centre outside reads index 0 and
// its mask clears it. Apart, each loop runs faster than the two interleaved.
QUORLEN_AVX2 void rowFours(const Row& r, int x0, int n, uint32_t* out) {
  constexpr int kPiece = 256;
  alignas(16) int32_t index[kPiece];
  alignas(16) uint32_t mask[kPiece];
  const __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
  const uint32_t* source = r.source;
  const uint32_t set = r.set;
  const uint32_t(*colour)[256] = r.colour;
  int done = 0;
  while (n - done >= 4) {
    const int m = std::min(kPiece, (n - done) / 4 * 4);
    for (int i = 0; i < m; i += 4) {
      const __m128i xs = _mm_add_epi32(_mm_set1_epi32(x0 + done + i), _mm_setr_epi32(0, 1, 2, 3));
      int inside = 0;
      _mm_store_si128(reinterpret_cast<__m128i*>(index + i), indexFour(r, xs, inside));
      _mm_store_si128(reinterpret_cast<__m128i*>(mask + i),
                      _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(inside), bits), bits));
    }
    uint32_t* o = out + done;
    if (colour) {
      for (int i = 0; i < m; ++i) o[i] = transform(colour, source[index[i]] | set) & mask[i];
    } else {
      for (int i = 0; i < m; ++i) o[i] = (source[index[i]] | set) & mask[i];
    }
    done += m;
  }
  rowOneByOne(r, x0 + done, n - done, out + done);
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
