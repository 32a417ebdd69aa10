// NEON kernels of the group square root and the pair logarithm: blocks of four groups or
// pairs, each held in two float64x2_t of two lanes, four blocks per step. Every value here
// is finite (the patterns are split into integers first), so the plain lane operations
// give the reference's bits.
#include <arm_neon.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

// Eight patterns as two vectors of four (for pairs: the first elements and the second ones).
struct NeonInts {
    struct W {
        uint32x4_t a, b;
    };
    static W join(uint32x4_t lo, uint32x4_t hi) { return {lo, hi}; }
    static W load(const float* p) { return {loadi(p), loadi(p + 4)}; }
    static void store(float* p, W w) {
        storei(p, w.a);
        storei(p + 4, w.b);
    }
    static W toPairs(W x) { return {vuzp1q_u32(x.a, x.b), vuzp2q_u32(x.a, x.b)}; }
    static W fromPairs(uint32x4_t lo, uint32x4_t hi) { return {vzip1q_u32(lo, hi), vzip2q_u32(lo, hi)}; }
    template <int h>
    static uint32x4_t half(W w) {
        return h == 0 ? w.a : w.b;
    }
    static W set1(uint32_t v) { return {vdupq_n_u32(v), vdupq_n_u32(v)}; }
    static uint32x4_t srai31(uint32x4_t x) {
        return vreinterpretq_u32_s32(vshrq_n_s32(vreinterpretq_s32_u32(x), 31));
    }
    static W srai31(W x) { return {srai31(x.a), srai31(x.b)}; }
    static W srli23(W x) { return {vshrq_n_u32(x.a, 23), vshrq_n_u32(x.b, 23)}; }
    static W srli1(W x) { return {vshrq_n_u32(x.a, 1), vshrq_n_u32(x.b, 1)}; }
    static W slli8(W x) { return {vshlq_n_u32(x.a, 8), vshlq_n_u32(x.b, 8)}; }
    static W andnot(W m, W x) { return {vbicq_u32(x.a, m.a), vbicq_u32(x.b, m.b)}; }
    static W add(W x, W y) { return {vaddq_u32(x.a, y.a), vaddq_u32(x.b, y.b)}; }
    static W and_(W x, W y) { return {vandq_u32(x.a, y.a), vandq_u32(x.b, y.b)}; }
    static W or_(W x, W y) { return {vorrq_u32(x.a, y.a), vorrq_u32(x.b, y.b)}; }
    static W cmpeq(W x, W y) { return {vceqq_u32(x.a, y.a), vceqq_u32(x.b, y.b)}; }
    static uint32x4_t cmpgt(uint32x4_t x, uint32x4_t y) {
        return vcgtq_s32(vreinterpretq_s32_u32(x), vreinterpretq_s32_u32(y));
    }
    static W cmpgt(W x, W y) { return {cmpgt(x.a, y.a), cmpgt(x.b, y.b)}; }
    static W sub(W x, W y) { return {vsubq_u32(x.a, y.a), vsubq_u32(x.b, y.b)}; }
    static W blend(W m, W x, W y) { return {vbslq_u32(m.a, x.a, y.a), vbslq_u32(m.b, x.b, y.b)}; }
    // Fractions below 2^23: the conversion is exact whatever the rounding.
    static uint32x4_t toFloat(uint32x4_t x) {
        return vreinterpretq_u32_f32(vcvtq_f32_s32(vreinterpretq_s32_u32(x)));
    }
    static W toFloat(W x) { return {toFloat(x.a), toFloat(x.b)}; }
};

struct NeonLanes {
    using Ints = NeonInts;
    struct V {
        float64x2_t lo, hi;
    };
    static V set1(double a) { return {vdupq_n_f64(a), vdupq_n_f64(a)}; }
    static V add(V a, V b) { return {vaddq_f64(a.lo, b.lo), vaddq_f64(a.hi, b.hi)}; }
    static V sub(V a, V b) { return {vsubq_f64(a.lo, b.lo), vsubq_f64(a.hi, b.hi)}; }
    static V mul(V a, V b) { return {vmulq_f64(a.lo, b.lo), vmulq_f64(a.hi, b.hi)}; }
    static V div(V a, V b) { return {vdivq_f64(a.lo, b.lo), vdivq_f64(a.hi, b.hi)}; }
    static V widen(float32x4_t f) { return {vcvt_f64_f32(vget_low_f32(f)), vcvt_high_f64_f32(f)}; }
    static float32x4_t narrow(V v) { return vcombine_f32(vcvt_f32_f64(v.lo), vcvt_f32_f64(v.hi)); }
    static V fromInt(uint32x4_t k) {
        const int32x4_t s = vreinterpretq_s32_u32(k);
        return {vcvtq_f64_s64(vmovl_s32(vget_low_s32(s))), vcvtq_f64_s64(vmovl_high_s32(s))};
    }
};

}  // namespace

bool sqrtGroupsNeon(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<NeonLanes, 4>(vec, groups); }

void lnPairsNeon(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<NeonLanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
