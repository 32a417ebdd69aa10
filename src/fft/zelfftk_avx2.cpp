// The FFT kernels on AVX2: four double lanes, each point widened from float on load
// and rounded once on store. Compiled for AVX2, run only where the CPU has it.
#include <immintrin.h>

#include "fft/fftlanes.h"

namespace vantorel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    struct Points {
        V re, im;
    };
    static constexpr int32_t kLanes = 4;
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V firstLane(V first, V other) { return _mm256_blend_pd(other, first, 1); }

    // Points 0, 1 in lo and 2, 3 in hi, as floats, to four lanes of re and of im.
    static Points fromFloats(__m128 lo, __m128 hi) {
        return {_mm256_cvtps_pd(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                _mm256_cvtps_pd(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)))};
    }

    static Points load(const ComplexFloat* p) {
        const float* f = reinterpret_cast<const float*>(p);
        return fromFloats(_mm_loadu_ps(f), _mm_loadu_ps(f + 4));
    }
    static __m128 loadTwo(const ComplexFloat* p, const ComplexFloat* q) {
        const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(q));
    }
    static Points gather(const ComplexFloat* p, int32_t step) {
        return fromFloats(loadTwo(p, p + step), loadTwo(p + 2 * step, p + 3 * step));
    }
    static void store(ComplexFloat* p, V re, V im) {
        const __m128 r = _mm256_cvtpd_ps(re), i = _mm256_cvtpd_ps(im);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm_unpacklo_ps(r, i));
        _mm_storeu_ps(f + 4, _mm_unpackhi_ps(r, i));
    }
    static void scatter(ComplexFloat* p, int32_t step, V re, V im) {
        const __m128 r = _mm256_cvtpd_ps(re), i = _mm256_cvtpd_ps(im);
        const __m128 lo = _mm_unpacklo_ps(r, i), hi = _mm_unpackhi_ps(r, i);
        _mm_storel_pi(reinterpret_cast<__m64*>(p), lo);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + step), lo);
        _mm_storel_pi(reinterpret_cast<__m64*>(p + 2 * step), hi);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 3 * step), hi);
    }
};

}  // namespace

const FftKernels kFftAvx2 = lanesKernels<Avx2Lanes>();

}  // namespace vantorel
