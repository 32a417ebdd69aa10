// The four double lanes of AVX2 for the FFT kernels (fftlanes.h): each point widened
// from float on load and rounded once on store. For units compiled for AVX2 or wider.
#pragma once

#include <immintrin.h>

#include "fft/fftlanes.h"

namespace vantorel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 4;
    VANTOREL_LANES_INLINE static V add(V a, V b) { return pinned::add(a, b); }
    // On the multiply-add units, which the conversions leave free.
    VANTOREL_LANES_INLINE static V sub(V a, V b) { return pinned::fusedSub(a, b, _mm256_set1_pd(1.0)); }
    VANTOREL_LANES_INLINE static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    VANTOREL_LANES_INLINE static V firstLane(V first, V other) { return _mm256_blend_pd(other, first, 1); }

    // Points 0, 1 in lo and 2, 3 in hi, as floats, to four lanes of re and of im.
    VANTOREL_LANES_INLINE static Points fromFloats(__m128 lo, __m128 hi) {
        return {_mm256_cvtps_pd(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                _mm256_cvtps_pd(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)))};
    }

    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) {
        const float* f = reinterpret_cast<const float*>(p);
        return fromFloats(_mm_loadu_ps(f), _mm_loadu_ps(f + 4));
    }
    VANTOREL_LANES_INLINE static __m128 loadTwo(const ComplexFloat* p, const ComplexFloat* q) {
        const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(q));
    }
    VANTOREL_LANES_INLINE static Points gather(const ComplexFloat* p, ptrdiff_t step) {
        return fromFloats(loadTwo(p, p + step), loadTwo(p + 2 * step, p + 3 * step));
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        const __m128 r = _mm256_cvtpd_ps(re), i = _mm256_cvtpd_ps(im);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm_unpacklo_ps(r, i));
        _mm_storeu_ps(f + 4, _mm_unpackhi_ps(r, i));
    }
    // The value as a float store and a reload leave it.
    VANTOREL_LANES_INLINE static V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    VANTOREL_LANES_INLINE static V loadDoubles(const double* p) { return _mm256_loadu_pd(p); }
    VANTOREL_LANES_INLINE static void storeDoubles(double* p, V v) { _mm256_storeu_pd(p, v); }

    // The two points of a vector in the other order.
    VANTOREL_LANES_INLINE static __m128 swapPoints(__m128 v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        const float* f = reinterpret_cast<const float*>(p);
        return fromFloats(swapPoints(_mm_loadu_ps(f - 2)), swapPoints(_mm_loadu_ps(f - 6)));
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        const __m128 r = _mm256_cvtpd_ps(re), i = _mm256_cvtpd_ps(im);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f - 2, swapPoints(_mm_unpacklo_ps(r, i)));
        _mm_storeu_ps(f - 6, swapPoints(_mm_unpackhi_ps(r, i)));
    }

    VANTOREL_LANES_INLINE static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c,
                                                Points& d) {
        const float* f = reinterpret_cast<const float*>(p);
        const __m128 v0 = _mm_loadu_ps(f), v1 = _mm_loadu_ps(f + 4), v2 = _mm_loadu_ps(f + 8),
                     v3 = _mm_loadu_ps(f + 12), v4 = _mm_loadu_ps(f + 16), v5 = _mm_loadu_ps(f + 20),
                     v6 = _mm_loadu_ps(f + 24), v7 = _mm_loadu_ps(f + 28);
        a = fromFloats(_mm_movelh_ps(v0, v2), _mm_movelh_ps(v4, v6));
        b = fromFloats(_mm_movehl_ps(v2, v0), _mm_movehl_ps(v6, v4));
        c = fromFloats(_mm_movelh_ps(v1, v3), _mm_movelh_ps(v5, v7));
        d = fromFloats(_mm_movehl_ps(v3, v1), _mm_movehl_ps(v7, v5));
    }
    // Four points split: their real parts, then their imaginary parts.
    VANTOREL_LANES_INLINE static Points loadSplit(const ComplexFloat* p) {
        const float* f = reinterpret_cast<const float*>(p);
        return {_mm256_cvtps_pd(_mm_loadu_ps(f)), _mm256_cvtps_pd(_mm_loadu_ps(f + 4))};
    }
    VANTOREL_LANES_INLINE static void storeSplit(ComplexFloat* p, V re, V im) {
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm256_cvtpd_ps(re));
        _mm_storeu_ps(f + 4, _mm256_cvtpd_ps(im));
    }
    // The real or the imaginary parts of four split points alone.
    VANTOREL_LANES_INLINE static V loadSplitRe(const ComplexFloat* p) {
        return _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(p)));
    }
    VANTOREL_LANES_INLINE static V loadSplitIm(const ComplexFloat* p) {
        return _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(p) + 4));
    }
    VANTOREL_LANES_INLINE static void storeSplitRe(ComplexFloat* p, V re) {
        _mm_storeu_ps(reinterpret_cast<float*>(p), _mm256_cvtpd_ps(re));
    }
    VANTOREL_LANES_INLINE static void storeSplitIm(ComplexFloat* p, V im) {
        _mm_storeu_ps(reinterpret_cast<float*>(p) + 4, _mm256_cvtpd_ps(im));
    }
    // Four blocks of four points, block i in lane i, each block split.
    VANTOREL_LANES_INLINE static void storeQuadsSplit(ComplexFloat* p, const Points& a, const Points& b,
                                                      const Points& c, const Points& d) {
        __m128 r0 = _mm256_cvtpd_ps(a.re), r1 = _mm256_cvtpd_ps(b.re), r2 = _mm256_cvtpd_ps(c.re),
               r3 = _mm256_cvtpd_ps(d.re);
        __m128 i0 = _mm256_cvtpd_ps(a.im), i1 = _mm256_cvtpd_ps(b.im), i2 = _mm256_cvtpd_ps(c.im),
               i3 = _mm256_cvtpd_ps(d.im);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, r0);
        _mm_storeu_ps(f + 4, i0);
        _mm_storeu_ps(f + 8, r1);
        _mm_storeu_ps(f + 12, i1);
        _mm_storeu_ps(f + 16, r2);
        _mm_storeu_ps(f + 20, i2);
        _mm_storeu_ps(f + 24, r3);
        _mm_storeu_ps(f + 28, i3);
    }

    // Points j of blocks 0, 1 (lo) and 2, 3 (hi), rounded to float.
    VANTOREL_LANES_INLINE static void toPairs(const Points& q, __m128& lo, __m128& hi) {
        const __m128 r = _mm256_cvtpd_ps(q.re), i = _mm256_cvtpd_ps(q.im);
        lo = _mm_unpacklo_ps(r, i);
        hi = _mm_unpackhi_ps(r, i);
    }
    VANTOREL_LANES_INLINE static void storeQuads(ComplexFloat* p, const Points& a, const Points& b,
                                                 const Points& c, const Points& d) {
        __m128 lo0, hi0, lo1, hi1, lo2, hi2, lo3, hi3;
        toPairs(a, lo0, hi0);
        toPairs(b, lo1, hi1);
        toPairs(c, lo2, hi2);
        toPairs(d, lo3, hi3);
        float* f = reinterpret_cast<float*>(p);
        _mm_storeu_ps(f, _mm_movelh_ps(lo0, lo1));
        _mm_storeu_ps(f + 4, _mm_movelh_ps(lo2, lo3));
        _mm_storeu_ps(f + 8, _mm_movehl_ps(lo1, lo0));
        _mm_storeu_ps(f + 12, _mm_movehl_ps(lo3, lo2));
        _mm_storeu_ps(f + 16, _mm_movelh_ps(hi0, hi1));
        _mm_storeu_ps(f + 20, _mm_movelh_ps(hi2, hi3));
        _mm_storeu_ps(f + 24, _mm_movehl_ps(hi1, hi0));
        _mm_storeu_ps(f + 28, _mm_movehl_ps(hi3, hi2));
    }

#if defined(__i386__)
    // Eight vector registers: the first stage moves real and imaginary parts apart (ByParts).
    // Lanes a to d of the four blocks of four points at p, of the real parts (kPart 0) or the
    // imaginary ones (kPart 1): points 0, 1 and 2, 3 of blocks 0, 1 and 2, 3 picked first.
    // The second part loads the points again rather than keep them live.
    template <int kPart>
    VANTOREL_LANES_INLINE static void loadQuadsPart(const ComplexFloat* p, V& a, V& b, V& c, V& d) {
        const float* f = reinterpret_cast<const float*>(p);
        // Hides that both parts read the same floats, so that the compiler loads them twice.
        asm volatile("" : "+r"(f));
        constexpr int kPick = kPart == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
        const __m128 ab01 = _mm_shuffle_ps(_mm_loadu_ps(f), _mm_loadu_ps(f + 8), kPick);
        const __m128 ab23 = _mm_shuffle_ps(_mm_loadu_ps(f + 16), _mm_loadu_ps(f + 24), kPick);
        a = _mm256_cvtps_pd(_mm_shuffle_ps(ab01, ab23, _MM_SHUFFLE(2, 0, 2, 0)));
        b = _mm256_cvtps_pd(_mm_shuffle_ps(ab01, ab23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 cd01 = _mm_shuffle_ps(_mm_loadu_ps(f + 4), _mm_loadu_ps(f + 12), kPick);
        const __m128 cd23 = _mm_shuffle_ps(_mm_loadu_ps(f + 20), _mm_loadu_ps(f + 28), kPick);
        c = _mm256_cvtps_pd(_mm_shuffle_ps(cd01, cd23, _MM_SHUFFLE(2, 0, 2, 0)));
        d = _mm256_cvtps_pd(_mm_shuffle_ps(cd01, cd23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    // Two results of four lanes rounded to float, lo in the bottom half and hi in the top,
    // as the bits of one V (a pair is only stored).
    VANTOREL_LANES_INLINE static V roundPair(V lo, V hi) {
        return _mm256_castps_pd(_mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo)));
    }
    // One part of the four split blocks that storeQuadsSplit writes, from points 0, 2 of each
    // block (pair02) and points 1, 3 (pair13), rounded: pairs of points 0, 1 and 2, 3 of
    // blocks 0, 1 (or 2, 3) first, then the blocks' halves in order.
    template <int kPart>
    VANTOREL_LANES_INLINE static void storeQuadsSplitPart(ComplexFloat* p, V pair02, V pair13) {
        float* f = reinterpret_cast<float*>(p) + 4 * kPart;
        const __m256 p02 = _mm256_castpd_ps(pair02), p13 = _mm256_castpd_ps(pair13);
        const __m256d blocks01 =
            _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_unpacklo_ps(p02, p13)), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_ps(f, _mm256_castps256_ps128(_mm256_castpd_ps(blocks01)));
        _mm_storeu_ps(f + 8, _mm256_extractf128_ps(_mm256_castpd_ps(blocks01), 1));
        const __m256d blocks23 =
            _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_unpackhi_ps(p02, p13)), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_ps(f + 16, _mm256_castps256_ps128(_mm256_castpd_ps(blocks23)));
        _mm_storeu_ps(f + 24, _mm256_extractf128_ps(_mm256_castpd_ps(blocks23), 1));
    }
#endif
};

}  // namespace

}  // namespace vantorel
