// Saving, setting and restoring the thread's floating-point control. Kept out of line,
// so that no arithmetic of a caller can be moved across the switch.
#include "core/fpcontrol.h"

#include <xmmintrin.h>

namespace vantorel {

namespace {

// All six exceptions masked (bits 7-12), round to nearest, flush-to-zero and
// denormals-are-zero off, no flags raised.
constexpr uint32_t kMxcsrNearestMasked = 0x1F80u;

// All six exceptions masked, precision control 53 bits, round to nearest.
constexpr uint16_t kX87DoubleNearestMasked = 0x027F;

}  // namespace

void enterDoubleNearest(FpState* saved) {
    saved->mxcsr = _mm_getcsr();
    _mm_setcsr(kMxcsrNearestMasked);
    // fnstenv keeps the status word too, so flags raised inside the scope cannot turn
    // into a pending exception once the caller's unmasked control word is back. The
    // x87 unit also serves the 64-bit build, for the extended logarithm.
    asm volatile("fnstenv %0" : "=m"(saved->x87Environment));
    asm volatile("fldcw %0" : : "m"(kX87DoubleNearestMasked));
}

void restoreFpState(const FpState* saved) {
    asm volatile("fldenv %0" : : "m"(saved->x87Environment));
    _mm_setcsr(saved->mxcsr);
}

}  // namespace vantorel
