// The FFT kernels on SSE2: two double lanes, each point widened from float on load
// and rounded once on store.
#include <emmintrin.h>

#include "fft/fftlanes.h"

namespace vantorel {

namespace {

struct Sse2Lanes {
    using V = __m128d;
    struct Points {
        V re, im;
    };
    static constexpr int32_t kLanes = 2;
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V firstLane(V first, V other) { return _mm_move_sd(other, first); }

    // (re0, im0, re1, im1) as floats to two lanes of re and of im.
    static Points fromFloats(__m128 v) {
        const __m128 t = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0));
        return {_mm_cvtps_pd(t), _mm_cvtps_pd(_mm_movehl_ps(t, t))};
    }
    static __m128 toFloats(V re, V im) { return _mm_unpacklo_ps(_mm_cvtpd_ps(re), _mm_cvtpd_ps(im)); }

    static Points load(const ComplexFloat* p) { return fromFloats(_mm_loadu_ps(reinterpret_cast<const float*>(p))); }
    static Points gather(const ComplexFloat* p, int32_t step) {
        const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return fromFloats(_mm_loadh_pi(lo, reinterpret_cast<const __m64*>(p + step)));
    }
    static void store(ComplexFloat* p, V re, V im) { _mm_storeu_ps(reinterpret_cast<float*>(p), toFloats(re, im)); }
    static void scatter(ComplexFloat* p, int32_t step, V re, V im) {
        const __m128 v = toFloats(re, im);
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + step), v);
    }
};

}  // namespace

const FftKernels kFftSse2 = lanesKernels<Sse2Lanes>();

}  // namespace vantorel
