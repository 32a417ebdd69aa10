// The FFT kernels on WebAssembly SIMD128: two double lanes, each point widened from float
// on load and rounded once on store, as on SSE2.
#include <wasm_simd128.h>

#include "fft/fftlanes.h"
#include "fft/quadpermute.h"

namespace vantorel {

namespace {

struct Simd128Lanes {
    using V = v128_t;
    struct Points {
        V re, im;
    };
    static constexpr ptrdiff_t kLanes = 2;
    VANTOREL_LANES_INLINE static V add(V a, V b) { return wasm_f64x2_add(a, b); }
    VANTOREL_LANES_INLINE static V sub(V a, V b) { return wasm_f64x2_sub(a, b); }
    VANTOREL_LANES_INLINE static V mul(V a, V b) { return wasm_f64x2_mul(a, b); }
    VANTOREL_LANES_INLINE static V firstLane(V first, V other) {
        return wasm_i64x2_shuffle(first, other, 0, 3);
    }

    // Floats f0..f3 of a vector: lanes 0 and 1, lanes 2 and 3, widened to doubles.
    VANTOREL_LANES_INLINE static V lowPair(v128_t f) { return wasm_f64x2_promote_low_f32x4(f); }
    VANTOREL_LANES_INLINE static V highPair(v128_t f) {
        return wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(f, f, 2, 3, 2, 3));
    }
    // Two doubles rounded to floats, in lanes 0 and 1.
    VANTOREL_LANES_INLINE static v128_t narrow(V v) { return wasm_f32x4_demote_f64x2_zero(v); }

    // (re0, im0, re1, im1) as floats to two lanes of re and of im.
    VANTOREL_LANES_INLINE static Points fromFloats(v128_t v) {
        return {lowPair(wasm_i32x4_shuffle(v, v, 0, 2, 0, 2)), lowPair(wasm_i32x4_shuffle(v, v, 1, 3, 1, 3))};
    }
    VANTOREL_LANES_INLINE static v128_t toFloats(V re, V im) {
        return wasm_i32x4_shuffle(narrow(re), narrow(im), 0, 4, 1, 5);
    }

    VANTOREL_LANES_INLINE static Points load(const ComplexFloat* p) { return fromFloats(wasm_v128_load(p)); }
    VANTOREL_LANES_INLINE static Points gather(const ComplexFloat* p, ptrdiff_t step) {
        const v128_t lo = wasm_v128_load64_zero(p);
        return fromFloats(wasm_v128_load64_lane(p + step, lo, 1));
    }
    VANTOREL_LANES_INLINE static void store(ComplexFloat* p, V re, V im) {
        wasm_v128_store(p, toFloats(re, im));
    }
    // The value as a float store and a reload leave it.
    VANTOREL_LANES_INLINE static V roundToFloat(V v) { return lowPair(narrow(v)); }
    VANTOREL_LANES_INLINE static V loadDoubles(const double* p) { return wasm_v128_load(p); }
    VANTOREL_LANES_INLINE static void storeDoubles(double* p, V v) { wasm_v128_store(p, v); }

    // The two points of a vector in the other order.
    VANTOREL_LANES_INLINE static v128_t swapPoints(v128_t v) { return wasm_i32x4_shuffle(v, v, 2, 3, 0, 1); }
    VANTOREL_LANES_INLINE static Points loadDown(const ComplexFloat* p) {
        return fromFloats(swapPoints(wasm_v128_load(p - 1)));
    }
    VANTOREL_LANES_INLINE static void storeDown(ComplexFloat* p, V re, V im) {
        wasm_v128_store(p - 1, swapPoints(toFloats(re, im)));
    }

    VANTOREL_LANES_INLINE static void loadQuads(const ComplexFloat* p, Points& a, Points& b, Points& c,
                                                Points& d) {
        const v128_t v0 = wasm_v128_load(p), v1 = wasm_v128_load(p + 2), v2 = wasm_v128_load(p + 4),
                     v3 = wasm_v128_load(p + 6);
        a = fromFloats(wasm_i64x2_shuffle(v0, v2, 0, 2));
        b = fromFloats(wasm_i64x2_shuffle(v0, v2, 1, 3));
        c = fromFloats(wasm_i64x2_shuffle(v1, v3, 0, 2));
        d = fromFloats(wasm_i64x2_shuffle(v1, v3, 1, 3));
    }
    // Two points split: (re0, re1, im0, im1).
    VANTOREL_LANES_INLINE static Points loadSplit(const ComplexFloat* p) {
        const v128_t v = wasm_v128_load(p);
        return {lowPair(v), highPair(v)};
    }
    VANTOREL_LANES_INLINE static void storeSplit(ComplexFloat* p, V re, V im) {
        wasm_v128_store(p, wasm_i64x2_shuffle(narrow(re), narrow(im), 0, 2));
    }
    // The real or the imaginary parts of two split points alone.
    VANTOREL_LANES_INLINE static V loadHalf(const float* f) { return lowPair(wasm_v128_load64_zero(f)); }
    VANTOREL_LANES_INLINE static void storeHalf(float* f, V v) { wasm_v128_store64_lane(f, narrow(v), 0); }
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
        const v128_t ab = wasm_i32x4_shuffle(narrow(a.re), narrow(b.re), 0, 4, 1, 5);
        const v128_t abIm = wasm_i32x4_shuffle(narrow(a.im), narrow(b.im), 0, 4, 1, 5);
        const v128_t cd = wasm_i32x4_shuffle(narrow(c.re), narrow(d.re), 0, 4, 1, 5);
        const v128_t cdIm = wasm_i32x4_shuffle(narrow(c.im), narrow(d.im), 0, 4, 1, 5);
        wasm_v128_store(p, wasm_i64x2_shuffle(ab, abIm, 0, 2));
        wasm_v128_store(p + 2, wasm_i64x2_shuffle(cd, cdIm, 0, 2));
        wasm_v128_store(p + 4, wasm_i64x2_shuffle(ab, abIm, 1, 3));
        wasm_v128_store(p + 6, wasm_i64x2_shuffle(cd, cdIm, 1, 3));
    }
    VANTOREL_LANES_INLINE static void storeQuads(ComplexFloat* p, const Points& a, const Points& b,
                                                 const Points& c, const Points& d) {
        const v128_t q0 = toFloats(a.re, a.im), q1 = toFloats(b.re, b.im), q2 = toFloats(c.re, c.im),
                     q3 = toFloats(d.re, d.im);
        wasm_v128_store(p, wasm_i64x2_shuffle(q0, q1, 0, 2));
        wasm_v128_store(p + 2, wasm_i64x2_shuffle(q2, q3, 0, 2));
        wasm_v128_store(p + 4, wasm_i64x2_shuffle(q0, q1, 1, 3));
        wasm_v128_store(p + 6, wasm_i64x2_shuffle(q2, q3, 1, 3));
    }
};

// Points 2i, 2i + 1 (A), H + 2i, H + 2i + 1 (B) and the same for c = reverse(i) (C, D)
// as 16-byte pairs: A gets (C.lo, D.lo), B (C.hi, D.hi), C (A.lo, B.lo), D (A.hi, B.hi),
// which are the four exchanges of the pair (i, c); for i = c only A and B take part.
inline __attribute__((always_inline)) void exchangeQuads(ComplexFloat* data, ptrdiff_t H, ptrdiff_t i,
                                                         ptrdiff_t c) {
    ComplexFloat *a = data + 2 * i, *b = data + H + 2 * i, *cc = data + 2 * c, *d = data + H + 2 * c;
    const v128_t va = wasm_v128_load(a), vb = wasm_v128_load(b), vc = wasm_v128_load(cc),
                 vd = wasm_v128_load(d);
    wasm_v128_store(a, wasm_i64x2_shuffle(vc, vd, 0, 2));
    wasm_v128_store(b, wasm_i64x2_shuffle(vc, vd, 1, 3));
    wasm_v128_store(cc, wasm_i64x2_shuffle(va, vb, 0, 2));
    wasm_v128_store(d, wasm_i64x2_shuffle(va, vb, 1, 3));
}

// The permutation with 16-byte moves.
void bitReversePermuteSimd128(ComplexFloat* data, int32_t count, const int32_t* list) {
    quadpermute::permute<exchangeQuads>(data, count, list);
}

}  // namespace

const FftKernels kFftSimd128 = lanesKernels<Simd128Lanes, bitReversePermuteSimd128>();

}  // namespace vantorel
