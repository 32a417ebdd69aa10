// NEON form of the complex-sample IIR kernels: the real and the imaginary part of each
// sample share a float64x2_t, with the pinned lane operations (x86's NaN results);
// iir/iircomplex.h has the kernels.
#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

#include "core/pinned.h"
#include "iir/iircomplex.h"

namespace vantorel {

namespace {

// A real and an imaginary part in double.
struct Parts {
    float64x2_t v;

    // The two floats of complex value i, widened; and both parts rounded to float and stored.
    static Parts load(const float* p, ptrdiff_t i) { return {vcvt_f64_f32(vld1_f32(p + 2 * i))}; }
    static void store(float* p, ptrdiff_t i, Parts q) { vst1_f32(p + 2 * i, vcvt_f32_f64(q.v)); }
    static void copy(float* p, ptrdiff_t to, ptrdiff_t from) {
        vst1_u32(reinterpret_cast<uint32_t*>(p + 2 * to),
                 vld1_u32(reinterpret_cast<const uint32_t*>(p + 2 * from)));
    }
    static Parts asStored(Parts q) { return {vcvt_f64_f32(vcvt_f32_f64(q.v))}; }
};

// Products and sums keep the written operand order, as in the reference.
inline Parts operator+(Parts p, Parts q) { return {pinned::add(p.v, q.v)}; }
inline Parts operator-(Parts p, Parts q) { return {pinned::sub(p.v, q.v)}; }
// A real coefficient times both parts, and both parts times it.
inline Parts operator*(float c, Parts q) { return {pinned::mul(vdupq_n_f64(c), q.v)}; }
inline Parts operator*(Parts p, float c) { return {pinned::mul(p.v, vdupq_n_f64(c))}; }

}  // namespace

void complexFilterNeon(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end) {
    complexlanes::complexFilter<Parts>(complexVectorTicksNeon, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
