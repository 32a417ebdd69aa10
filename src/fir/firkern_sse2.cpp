// SSE2 kernels of FIR block filtering: two double lanes.
#include <emmintrin.h>

#include "core/pinned.h"
#include "fir/firlanes.h"

namespace vantorel {

namespace {

struct Sse2Lanes {
    using V = __m128d;
    static constexpr int kLanes = 2;
    // A 32-bit build has eight vector registers: six sums, one tap and one product fill them.
    static constexpr int kBlock = sizeof(void*) == 8 ? 8 : 6;
    static V zero() { return _mm_setzero_pd(); }
    static V set1(double a) { return _mm_set1_pd(a); }
    // The first operand stays first (its NaN wins), which the intrinsics would not fix.
    static V add(V a, V b) { return pinned::add(a, b); }
    static V mul(V a, V b) { return pinned::mul(a, b); }
    static V load(const float* p) {
        // Reads just two floats at any alignment; the casts change the type and leave the bits
        // alone.
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static V load(const float* p, ptrdiff_t step) {
        return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + step)));
    }
    static V loadd(const double* p) { return _mm_loadu_pd(p); }
    static void stored(double* p, V v) { _mm_storeu_pd(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const __m128 v = _mm_loadu_ps(p);
        // _MM_SHUFFLE lists lanes from the highest down, so floats 0 and 2 land in the low half,
        // which is all that the widening reads.
        even = _mm_cvtps_pd(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 0, 2, 0)));
        odd = _mm_cvtps_pd(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void store(float* p, V v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    static void store(float* p, ptrdiff_t step, V v) {
        const __m128 f = _mm_cvtpd_ps(v);
        _mm_store_ss(p, f);
        // Lane 1 has to move down first, as _mm_store_ss writes only the lowest lane.
        _mm_store_ss(p + step, _mm_shuffle_ps(f, f, 1));
    }
};

}  // namespace

// The N - 1 samples before x must be readable, since y[0] reaches back to x[1 - N]. With N = 5 and
// count 21, the widened chunk gives 20 outputs and the scalar reference the last.
void pairedStretchSse2(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<Sse2Lanes>(t, N, x, y, count);
}

// Runs with xStep 1 or 2, 4 to 256 terms and at least kBlock * 2 outputs go through widened
// phases.
void stridedSumsSse2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<Sse2Lanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
