// The FFT kernels on NEON: two double lanes per float64x2_t, each point widened from float on
// load and rounded once on store. Sums, differences and products are the pinned ones, which
// give x86's NaN results.
#include <arm_neon.h>

#include "fft/fftlanes.h"

namespace vantorel {

namespace {

struct NeonLanes {
    using V = float64x2_t;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 2;
    VANTOREL_LANES_INLINE static V add(V a, V b) { return pinned::add(a, b); }
    VANTOREL_LANES_INLINE static V sub(V a, V b) { return pinned::sub(a, b); }
    VANTOREL_LANES_INLINE static V mul(V a, V b) { return pinned::mul(a, b); }
    VANTOREL_LANES_INLINE static V firstLane(V first, V other) {
        return vcopyq_laneq_f64(other, 0, first, 0);
    }

    VANTOREL_LANES_INLINE static V widen(float32x2_t v) { return vcvt_f64_f32(v); }
    VANTOREL_LANES_INLINE static float32x2_t narrow(V v) { return vcvt_f32_f64(v); }

    // (re0, im0, re1, im1) as floats to two lanes of re and of im, and back.
    VANTOREL_LANES_INLINE static Points fromFloats(float32x4_t v) {
        return {widen(vget_low_f32(vuzp1q_f32(v, v))), widen(vget_low_f32(vuzp2q_f32(v, v)))};
    }
    VANTOREL_LANES_INLINE static float32x4_t toFloats(V re, V im) {
        const float32x2_t r = narrow(re), i = narrow(im);
        return vcombine_f32(vzip1_f32(r, i), vzip2_f32(r, i));
    }

    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) {
        const float32x2x2_t t = vld2_f32(reinterpret_cast<const float*>(p));
        return {widen(t.val[0]), widen(t.val[1])};
    }
    VANTOREL_LANES_INLINE static Points gather(const ComplexFloat* p, ptrdiff_t step) {
        const float32x2_t lo = vld1_f32(reinterpret_cast<const float*>(p));
        const float32x2_t hi = vld1_f32(reinterpret_cast<const float*>(p + step));
        return {widen(vzip1_f32(lo, hi)), widen(vzip2_f32(lo, hi))};
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        vst2_f32(reinterpret_cast<float*>(p), float32x2x2_t{{narrow(re), narrow(im)}});
    }
    // The value as a float store and a reload leave it.
    VANTOREL_LANES_INLINE static V roundToFloat(V v) { return widen(narrow(v)); }
    VANTOREL_LANES_INLINE static V loadDoubles(const double* p) { return vld1q_f64(p); }
    VANTOREL_LANES_INLINE static void storeDoubles(double* p, V v) { vst1q_f64(p, v); }

    // Lane 0 at p, lane 1 at p - 1.
    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        const float32x2x2_t t = vld2_f32(reinterpret_cast<const float*>(p - 1));
        return {widen(vrev64_f32(t.val[0])), widen(vrev64_f32(t.val[1]))};
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        vst2_f32(reinterpret_cast<float*>(p - 1),
                 float32x2x2_t{{vrev64_f32(narrow(re)), vrev64_f32(narrow(im))}});
    }

    // Blocks of four points at p and p + 4, block i in lane i: each point is one 64-bit
    // element, which the four-way interleaved load and store sort out.
    VANTOREL_LANES_INLINE static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c,
                                                Points& d) {
        const uint64x2x4_t q = vld4q_u64(reinterpret_cast<const uint64_t*>(p));
        a = fromFloats(vreinterpretq_f32_u64(q.val[0]));
        b = fromFloats(vreinterpretq_f32_u64(q.val[1]));
        c = fromFloats(vreinterpretq_f32_u64(q.val[2]));
        d = fromFloats(vreinterpretq_f32_u64(q.val[3]));
    }
    VANTOREL_LANES_INLINE static void storeQuads(ComplexFloat* p, const Points& a, const Points& b,
                                                 const Points& c, const Points& d) {
        const uint64x2x4_t q = {
            {vreinterpretq_u64_f32(toFloats(a.re, a.im)), vreinterpretq_u64_f32(toFloats(b.re, b.im)),
             vreinterpretq_u64_f32(toFloats(c.re, c.im)), vreinterpretq_u64_f32(toFloats(d.re, d.im))}};
        vst4q_u64(reinterpret_cast<uint64_t*>(p), q);
    }
    // Two points split: (re0, re1, im0, im1).
    VANTOREL_LANES_INLINE static Points loadSplit(const ComplexFloat* p) {
        const float32x4_t v = vld1q_f32(reinterpret_cast<const float*>(p));
        return {vcvt_f64_f32(vget_low_f32(v)), vcvt_high_f64_f32(v)};
    }
    VANTOREL_LANES_INLINE static void storeSplit(ComplexFloat* p, V re, V im) {
        vst1q_f32(reinterpret_cast<float*>(p), vcombine_f32(narrow(re), narrow(im)));
    }
    // The real or the imaginary parts of two split points alone.
    VANTOREL_LANES_INLINE static V loadSplitRe(const ComplexFloat* p) {
        return widen(vld1_f32(reinterpret_cast<const float*>(p)));
    }
    VANTOREL_LANES_INLINE static V loadSplitIm(const ComplexFloat* p) {
        return widen(vld1_f32(reinterpret_cast<const float*>(p) + 2));
    }
    VANTOREL_LANES_INLINE static void storeSplitRe(ComplexFloat* p, V re) {
        vst1_f32(reinterpret_cast<float*>(p), narrow(re));
    }
    VANTOREL_LANES_INLINE static void storeSplitIm(ComplexFloat* p, V im) {
        vst1_f32(reinterpret_cast<float*>(p) + 2, narrow(im));
    }
    // Two blocks of four points, block i in lane i, each pair of points split.
    VANTOREL_LANES_INLINE static void storeQuadsSplit(ComplexFloat* p, const Points& a, const Points& b,
                                                      const Points& c, const Points& d) {
        const float32x2_t ar = narrow(a.re), ai = narrow(a.im), br = narrow(b.re), bi = narrow(b.im);
        const float32x2_t cr = narrow(c.re), ci = narrow(c.im), dr = narrow(d.re), di = narrow(d.im);
        float* f = reinterpret_cast<float*>(p);
        vst1q_f32(f, vcombine_f32(vzip1_f32(ar, br), vzip1_f32(ai, bi)));
        vst1q_f32(f + 4, vcombine_f32(vzip1_f32(cr, dr), vzip1_f32(ci, di)));
        vst1q_f32(f + 8, vcombine_f32(vzip2_f32(ar, br), vzip2_f32(ai, bi)));
        vst1q_f32(f + 12, vcombine_f32(vzip2_f32(cr, dr), vzip2_f32(ci, di)));
    }
};

}  // namespace

const FftKernels kFftNeon = lanesKernels<NeonLanes, bitReversePermuteReference>();

}  // namespace vantorel
