// WebAssembly SIMD128 kernels of the group square root and the pair logarithm: blocks of four
// groups or pairs, each held in two vectors of two double lanes, four blocks per step.
#include <wasm_simd128.h>

#include "core/bits.h"
#include "vector/rootln_lanes.h"

namespace vantorel {

namespace {

// Eight patterns as two vectors of four (for pairs: the first elements and the second ones).
struct Simd128Ints {
    struct W {
        v128_t a, b;
    };
    static W join(v128_t lo, v128_t hi) { return {lo, hi}; }
    static W load(const float* p) { return {loadi(p), loadi(p + 4)}; }
    static void store(float* p, W w) {
        storei(p, w.a);
        storei(p + 4, w.b);
    }
    // Shuffle indexes 0 to 3 name lanes of x.a and 4 to 7 lanes of x.b, so patterns p0..p7 split
    // into {p0, p2, p4, p6} and {p1, p3, p5, p7}.
    static W toPairs(W x) {
        return {wasm_i32x4_shuffle(x.a, x.b, 0, 2, 4, 6), wasm_i32x4_shuffle(x.a, x.b, 1, 3, 5, 7)};
    }
    // Inverse of toPairs: lanes of lo and hi alternate again, giving p0..p3 in a and p4..p7 in b,
    // the memory order that store expects.
    static W fromPairs(v128_t lo, v128_t hi) {
        return {wasm_i32x4_shuffle(lo, hi, 0, 4, 1, 5), wasm_i32x4_shuffle(lo, hi, 2, 6, 3, 7)};
    }
    template <int h>
    static v128_t half(W w) {
        return h == 0 ? w.a : w.b;
    }
    static W set1(uint32_t v) { return {set1i(v), set1i(v)}; }
    // The shift is arithmetic: a lane becomes all ones when its sign bit is set and zero
    // otherwise, which makes it usable as a mask for andnot and blend.
    static W srai31(W x) { return {wasm_i32x4_shr(x.a, 31), wasm_i32x4_shr(x.b, 31)}; }
    // Logical shift, so the sign bit stays above the exponent field: 0x3F800000 (1.0) gives 127,
    // but 0xBF800000 (-1.0) gives 383.
    static W srli23(W x) { return {wasm_u32x4_shr(x.a, 23), wasm_u32x4_shr(x.b, 23)}; }
    static W srli1(W x) { return {wasm_u32x4_shr(x.a, 1), wasm_u32x4_shr(x.b, 1)}; }
    static W slli8(W x) { return {wasm_i32x4_shl(x.a, 8), wasm_i32x4_shl(x.b, 8)}; }
    // The intrinsic complements its second operand, so the arguments are swapped to yield x & ~m.
    static W andnot(W m, W x) { return {wasm_v128_andnot(x.a, m.a), wasm_v128_andnot(x.b, m.b)}; }
    static W add(W x, W y) { return {wasm_i32x4_add(x.a, y.a), wasm_i32x4_add(x.b, y.b)}; }
    static W and_(W x, W y) { return {wasm_v128_and(x.a, y.a), wasm_v128_and(x.b, y.b)}; }
    static W or_(W x, W y) { return {wasm_v128_or(x.a, y.a), wasm_v128_or(x.b, y.b)}; }
    static W cmpeq(W x, W y) { return {wasm_i32x4_eq(x.a, y.a), wasm_i32x4_eq(x.b, y.b)}; }
    static W cmpgt(W x, W y) { return {wasm_i32x4_gt(x.a, y.a), wasm_i32x4_gt(x.b, y.b)}; }
    static W sub(W x, W y) { return {wasm_i32x4_sub(x.a, y.a), wasm_i32x4_sub(x.b, y.b)}; }
    // The mask goes last in bitselect. Selection is bit by bit: x where m has ones, y where it has
    // zeros.
    static W blend(W m, W x, W y) {
        return {wasm_v128_bitselect(x.a, y.a, m.a), wasm_v128_bitselect(x.b, y.b, m.b)};
    }
    // Fractions below 2^23: the conversion is exact.
    static W toFloat(W x) { return {wasm_f32x4_convert_i32x4(x.a), wasm_f32x4_convert_i32x4(x.b)}; }
};

struct Simd128Lanes {
    using Ints = Simd128Ints;
    struct V {
        v128_t lo, hi;
    };
    static V set1(double a) { return {wasm_f64x2_splat(a), wasm_f64x2_splat(a)}; }
    static V add(V a, V b) { return {wasm_f64x2_add(a.lo, b.lo), wasm_f64x2_add(a.hi, b.hi)}; }
    static V sub(V a, V b) { return {wasm_f64x2_sub(a.lo, b.lo), wasm_f64x2_sub(a.hi, b.hi)}; }
    static V mul(V a, V b) { return {wasm_f64x2_mul(a.lo, b.lo), wasm_f64x2_mul(a.hi, b.hi)}; }
    static V div(V a, V b) { return {wasm_f64x2_div(a.lo, b.lo), wasm_f64x2_div(a.hi, b.hi)}; }
    // The promotion reads only lanes 0 and 1, so lanes 2 and 3 are first moved down for hi. Float
    // to double is exact.
    static V widen(v128_t f) {
        return {wasm_f64x2_promote_low_f32x4(f),
                wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(f, f, 2, 3, 2, 3))};
    }
    // Each demotion leaves its two floats in the low 64 bits with zeros above. Index 0 takes that
    // half from v.lo and index 2 from v.hi, restoring the order of widen.
    static v128_t narrow(V v) {
        return wasm_i64x2_shuffle(wasm_f32x4_demote_f64x2_zero(v.lo), wasm_f32x4_demote_f64x2_zero(v.hi), 0,
                                  2);
    }
    // Lanes are read as signed, and a double holds every 32-bit integer exactly.
    static V fromInt(v128_t k) {
        return {wasm_f64x2_convert_low_i32x4(k),
                wasm_f64x2_convert_low_i32x4(wasm_i32x4_shuffle(k, k, 2, 3, 2, 3))};
    }
};

}  // namespace

// The 4 is the number of double lanes in one V, so it must change together with that struct.
bool sqrtGroupsSimd128(float* vec, ptrdiff_t groups) { return sqrtGroupsLanes<Simd128Lanes, 4>(vec, groups); }

void lnPairsSimd128(const float* src, float* dst, ptrdiff_t pairs) {
    lnPairsLanes<Simd128Lanes, 4>(src, dst, pairs);
}

}  // namespace vantorel
