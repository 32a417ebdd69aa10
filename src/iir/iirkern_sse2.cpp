// SSE2 form of the complex-sample IIR kernels: the real and the imaginary part of each
// sample share a vector of two doubles (iir/iircomplex.h has the kernels).
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "iir/iircomplex.h"
#include "iir/iirops.h"

namespace vantorel {

namespace {

// A real and an imaginary part in double.
struct Parts {
    __m128d v;

    // The two floats of complex value i, widened; and both parts rounded to float and stored.
    static Parts load(const float* p, ptrdiff_t i) {
        return {_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * i))))};
    }
    static void store(float* p, ptrdiff_t i, Parts q) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 2 * i), _mm_castps_si128(_mm_cvtpd_ps(q.v)));
    }
    static void copy(float* p, ptrdiff_t to, ptrdiff_t from) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 2 * to),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * from)));
    }
    static Parts asStored(Parts q) { return {_mm_cvtps_pd(_mm_cvtpd_ps(q.v))}; }
};

// Products and sums keep the written operand order, as in the reference.
inline Parts operator+(Parts p, Parts q) { return {addPinned(p.v, q.v)}; }
inline Parts operator-(Parts p, Parts q) { return {_mm_sub_pd(p.v, q.v)}; }
// A real coefficient times both parts, and both parts times it.
inline Parts operator*(float c, Parts q) { return {mulPinned(_mm_set1_pd(c), q.v)}; }
inline Parts operator*(Parts p, float c) { return {mulPinned(p.v, _mm_set1_pd(c))}; }

}  // namespace

void complexFilterSse2(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                       ptrdiff_t end) {
    complexlanes::complexFilter<Parts>(complexVectorTicksSse2, tapSt, z, in, out, first, end);
}

}  // namespace vantorel
