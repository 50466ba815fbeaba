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

// The indices of a piece first, four centres at a time, then the pixels read one by one (four
// loads cost less than a gather) in a loop of their own with no branch: a centre outside reads
// index 0 and its mask clears it. Apart, each loop runs faster than the two interleaved.
//
// Each centre goes through the inverse matrix with a product and two sums in the order of
// sampleOne, so the same doubles; the centres step by 4 exactly. Ordered comparisons: a centre
// that is not a number falls outside. The index, whole row and column, is exact in a double.
QUORLEN_AVX2 void rowFours(const Row& r, int x0, int n, uint32_t* out) {
  constexpr int kPiece = 256;
  alignas(16) int32_t index[kPiece];
  alignas(16) uint32_t mask[kPiece];
  const __m256d a = _mm256_set1_pd(r.a), cu = _mm256_set1_pd(r.cu), tx = _mm256_set1_pd(r.tx);
  const __m256d b = _mm256_set1_pd(r.b), cv = _mm256_set1_pd(r.cv), ty = _mm256_set1_pd(r.ty);
  const __m256d width = _mm256_set1_pd(r.width), height = _mm256_set1_pd(r.height);
  const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4);
  // The low half of each lane's mask, in order.
  const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const uint32_t* source = r.source;
  const uint32_t set = r.set;
  const uint32_t(*colour)[256] = r.colour;
  __m256d cx = _mm256_add_pd(
      _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x0), _mm_setr_epi32(0, 1, 2, 3))),
      _mm256_set1_pd(0.5));
  int done = 0;
  while (n - done >= 4) {
    const int m = std::min(kPiece, (n - done) / 4 * 4);
    for (int i = 0; i < m; i += 4) {
      const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, cx), cu), tx);
      const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b, cx), cv), ty);
      const __m256d in = _mm256_and_pd(
          _mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, zero, _CMP_GE_OQ)),
          _mm256_and_pd(_mm256_cmp_pd(u, width, _CMP_LT_OQ), _mm256_cmp_pd(v, height, _CMP_LT_OQ)));
      const __m256d column = _mm256_round_pd(_mm256_and_pd(u, in), _MM_FROUND_TO_ZERO);
      const __m256d row = _mm256_round_pd(_mm256_and_pd(v, in), _MM_FROUND_TO_ZERO);
      _mm_store_si128(reinterpret_cast<__m128i*>(index + i),
                      _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(row, width), column)));
      _mm_store_si128(
          reinterpret_cast<__m128i*>(mask + i),
          _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(in), lows)));
      cx = _mm256_add_pd(cx, four);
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
