// The FFT kernels on SSE2: two double lanes, each point widened from float on load
// and rounded once on store.
#include <emmintrin.h>

#include "fft/fftlanes.h"
#include "fft/quadpermute.h"

namespace vantorel {

namespace {

struct Sse2Lanes {
    using V = __m128d;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 2;
    VANTOREL_LANES_INLINE static V add(V a, V b) { return pinned::add(a, b); }
    VANTOREL_LANES_INLINE static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    VANTOREL_LANES_INLINE static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    VANTOREL_LANES_INLINE static V firstLane(V first, V other) { return _mm_move_sd(other, first); }

    // (re0, im0, re1, im1) as floats to two lanes of re and of im.
    VANTOREL_LANES_INLINE static Points fromFloats(__m128 v) {
        const __m128 t = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0));
        return {_mm_cvtps_pd(t), _mm_cvtps_pd(_mm_movehl_ps(t, t))};
    }
    VANTOREL_LANES_INLINE static __m128 toFloats(V re, V im) {
        return _mm_unpacklo_ps(_mm_cvtpd_ps(re), _mm_cvtpd_ps(im));
    }

    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) {
        return fromFloats(_mm_loadu_ps(reinterpret_cast<const float*>(p)));
    }
    VANTOREL_LANES_INLINE static Points gather(const ComplexFloat* p, ptrdiff_t step) {
        const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return fromFloats(_mm_loadh_pi(lo, reinterpret_cast<const __m64*>(p + step)));
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        _mm_storeu_ps(reinterpret_cast<float*>(p), toFloats(re, im));
    }
    // The value as a float store and a reload leave it.
    VANTOREL_LANES_INLINE static V roundToFloat(V v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    VANTOREL_LANES_INLINE static V loadDoubles(const double* p) { return _mm_loadu_pd(p); }
    VANTOREL_LANES_INLINE static void storeDoubles(double* p, V v) { _mm_storeu_pd(p, v); }

    // The two points of a vector in the other order.
    VANTOREL_LANES_INLINE static __m128 swapPoints(__m128 v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        return fromFloats(swapPoints(_mm_loadu_ps(reinterpret_cast<const float*>(p - 1))));
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        _mm_storeu_ps(reinterpret_cast<float*>(p - 1), swapPoints(toFloats(re, im)));
    }

    VANTOREL_LANES_INLINE static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c,
                                                Points& d) {
        const float* f = reinterpret_cast<const float*>(p);
        const __m128 v0 = _mm_loadu_ps(f), v1 = _mm_loadu_ps(f + 4), v2 = _mm_loadu_ps(f + 8),
                     v3 = _mm_loadu_ps(f + 12);
        a = fromFloats(_mm_movelh_ps(v0, v2));
        b = fromFloats(_mm_movehl_ps(v2, v0));
        c = fromFloats(_mm_movelh_ps(v1, v3));
        d = fromFloats(_mm_movehl_ps(v3, v1));
    }
    // Two points split: (re0, re1, im0, im1).
    VANTOREL_LANES_INLINE static Points loadSplit(const ComplexFloat* p) {
        const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(p));
        return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
    }
    VANTOREL_LANES_INLINE static void storeSplit(ComplexFloat* p, V re, V im) {
        _mm_storeu_ps(reinterpret_cast<float*>(p), _mm_movelh_ps(_mm_cvtpd_ps(re), _mm_cvtpd_ps(im)));
    }
    // The real or the imaginary parts of two split points alone.
    VANTOREL_LANES_INLINE static V loadHalf(const float* f) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(f))));
    }
    VANTOREL_LANES_INLINE static void storeHalf(float* f, V v) {
        _mm_storel_pi(reinterpret_cast<__m64*>(f), _mm_cvtpd_ps(v));
    }
    VANTOREL_LANES_INLINE static V loadSplitRe(const ComplexFloat* p) {
        return loadHalf(reinterpret_cast<const float*>(p));
    }
    VANTOREL_LANES_INLINE static V loadSplitIm(const ComplexFloat* p) {
        return loadHalf(reinterpret_cast<const float*>(p) + 2);
    }
    VANTOREL_LANES_INLINE static void storeSplitRe(ComplexFloat* p, V re) {
        storeHalf(reinterpret_cast<float*>(p), re);
    }
    VANTOREL_LANES_INLINE static void storeSplitIm(ComplexFloat* p, V im) {
        storeHalf(reinterpret_cast<float*>(p) + 2, im);
    }
    // Two blocks of four points, block i in lane i, each pair of points split.
    VANTOREL_LANES_INLINE static void storeQuadsSplit(ComplexFloat* p, const Points& a, const Points& b,
                                                      const Points& c, const Points& d) {
        const __m128 ab = _mm_unpacklo_ps(_mm_cvtpd_ps(a.re), _mm_cvtpd_ps(b.re));
        const __m128 abIm = _mm_unpacklo_ps(_mm_cvtpd_ps(a.im), _mm_cvtpd_ps(b.im));
        const __m128 cd = _mm_unpacklo_ps(_mm_cvtpd_ps(c.re), _mm_cvtpd_ps(d.re));
        const __m128 cdIm = _mm_unpacklo_ps(_mm_cvtpd_ps(c.im), _mm_cvtpd_ps(d.im));
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm_movelh_ps(ab, abIm));
        _mm_storeu_ps(f + 4, _mm_movelh_ps(cd, cdIm));
        _mm_storeu_ps(f + 8, _mm_movehl_ps(abIm, ab));
        _mm_storeu_ps(f + 12, _mm_movehl_ps(cdIm, cd));
    }
    VANTOREL_LANES_INLINE static void storeQuads(ComplexFloat* p, const Points& a, const Points& b,
                                                 const Points& c, const Points& d) {
        const __m128 q0 = toFloats(a.re, a.im), q1 = toFloats(b.re, b.im), q2 = toFloats(c.re, c.im),
                     q3 = toFloats(d.re, d.im);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm_movelh_ps(q0, q1));
        _mm_storeu_ps(f + 4, _mm_movelh_ps(q2, q3));
        _mm_storeu_ps(f + 8, _mm_movehl_ps(q1, q0));
        _mm_storeu_ps(f + 12, _mm_movehl_ps(q3, q2));
    }
};

// Points 2i, 2i + 1 (A), H + 2i, H + 2i + 1 (B) and the same for c = reverse(i) (C, D)
// as 16-byte pairs: A gets (C.lo, D.lo), B (C.hi, D.hi), C (A.lo, B.lo), D (A.hi, B.hi),
// which are the four exchanges of the pair (i, c); for i = c only A and B take part.
inline __attribute__((always_inline)) void exchangeQuads(ComplexFloat* data, ptrdiff_t H, ptrdiff_t i,
                                                         ptrdiff_t c) {
    __m128i* a = reinterpret_cast<__m128i*>(data + 2 * i);
    __m128i* b = reinterpret_cast<__m128i*>(data + H + 2 * i);
    __m128i* cc = reinterpret_cast<__m128i*>(data + 2 * c);
    __m128i* d = reinterpret_cast<__m128i*>(data + H + 2 * c);
    const __m128i va = _mm_loadu_si128(a), vb = _mm_loadu_si128(b), vc = _mm_loadu_si128(cc),
                  vd = _mm_loadu_si128(d);
    _mm_storeu_si128(a, _mm_unpacklo_epi64(vc, vd));
    _mm_storeu_si128(b, _mm_unpackhi_epi64(vc, vd));
    _mm_storeu_si128(cc, _mm_unpacklo_epi64(va, vb));
    _mm_storeu_si128(d, _mm_unpackhi_epi64(va, vb));
}

}  // namespace

// The permutation with 16-byte moves.
void bitReversePermuteSse2(ComplexFloat* data, int32_t count, const int32_t* list) {
    quadpermute::permute<exchangeQuads>(data, count, list);
}

const FftKernels kFftSse2 = lanesKernels<Sse2Lanes, bitReversePermuteSse2>();

}  // namespace vantorel
