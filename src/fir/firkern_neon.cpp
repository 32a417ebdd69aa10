// NEON kernels of FIR block filtering: two double lanes per float64x2_t. Sums and products
// are the pinned ones: the first operand's NaN wins and invalid operations give x86's NaN.
#include <arm_neon.h>

#include "core/pinned.h"
#include "fir/firlanes.h"

namespace vantorel {

namespace {

struct NeonLanes {
    using V = float64x2_t;
    static constexpr int kLanes = 2;
    static constexpr int kBlock = 8;
    static V zero() { return vdupq_n_f64(0.0); }
    static V set1(double a) { return vdupq_n_f64(a); }
    static V add(V a, V b) { return pinned::add(a, b); }
    static V mul(V a, V b) { return pinned::mul(a, b); }
    static V load(const float* p) { return vcvt_f64_f32(vld1_f32(p)); }
    // The floats move as patterns into the lanes; only the widening reads them as numbers.
    static V load(const float* p, ptrdiff_t step) {
        return vcvt_f64_f32(vld1_lane_f32(p + step, vld1_dup_f32(p), 1));
    }
    static V loadd(const double* p) { return vld1q_f64(p); }
    static void stored(double* p, V v) { vst1q_f64(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const float32x2x2_t v = vld2_f32(p);
        even = vcvt_f64_f32(v.val[0]);
        odd = vcvt_f64_f32(v.val[1]);
    }
    static void store(float* p, V v) { vst1_f32(p, vcvt_f32_f64(v)); }
    static void store(float* p, ptrdiff_t step, V v) {
        const float32x2_t f = vcvt_f32_f64(v);
        vst1_lane_f32(p, f, 0);
        vst1_lane_f32(p + step, f, 1);
    }
};

}  // namespace

void pairedStretchNeon(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<NeonLanes>(t, N, x, y, count);
}

void stridedSumsNeon(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<NeonLanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
