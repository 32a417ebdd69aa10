// Saving, setting and restoring the thread's floating-point control. Kept out of line,
// so that no arithmetic of a caller can be moved across the switch.
#include "core/fpcontrol.h"

#if defined(VANTOREL_X86)
#include <xmmintrin.h>
#endif

namespace vantorel {

#if defined(VANTOREL_X86)

namespace {

// All six exceptions masked (bits 7-12), round to nearest, flush-to-zero and
// denormals-are-zero off, no flags raised.
constexpr uint32_t kMxcsrNearestMasked = 0x1F80u;

// All six exceptions masked, precision control 53 bits, round to nearest.
constexpr uint16_t kX87DoubleNearestMasked = 0x027F;

}  // namespace

// The 64-bit library runs no x87 instruction but these (its arithmetic is SSE, and no value
// passes through the x87 registers), so the x87 status word cannot change inside the scope:
// the control word alone is switched and put back, which costs a few cycles where saving and
// loading the whole environment (fnstenv, fldenv) takes about 70 ns. The 32-bit build keeps
// the whole environment, status word included: values returned through the x87 registers
// may raise flags there, which must not turn into a pending exception once the caller's
// unmasked control word is back.
void enterDoubleNearest(FpState* saved) {
    saved->mxcsr = _mm_getcsr();
    _mm_setcsr(kMxcsrNearestMasked);
#if defined(__x86_64__)
    asm volatile("fnstcw %0" : "=m"(saved->x87Control));
#else
    asm volatile("fnstenv %0" : "=m"(saved->x87Environment));
#endif
    asm volatile("fldcw %0" : : "m"(kX87DoubleNearestMasked));
}

void restoreFpState(const FpState* saved) {
#if defined(__x86_64__)
    asm volatile("fldcw %0" : : "m"(saved->x87Control));
#else
    asm volatile("fldenv %0" : : "m"(saved->x87Environment));
#endif
    _mm_setcsr(saved->mxcsr);
}

#elif defined(VANTOREL_ARM64)

// FPCR 0: round to nearest, no flush-to-zero, NaNs propagated (default-NaN mode off), no
// alternate (x86-like) handling, every trap disabled. Flags raised inside the scope are
// dropped when the caller's status register comes back.
void enterDoubleNearest(FpState* saved) {
    uint64_t fpcr, fpsr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    asm volatile("mrs %0, fpsr" : "=r"(fpsr));
    saved->fpcr = fpcr;
    saved->fpsr = fpsr;
    asm volatile("msr fpcr, %0" : : "r"(uint64_t{0}));
}

void restoreFpState(const FpState* saved) {
    asm volatile("msr fpcr, %0" : : "r"(saved->fpcr));
    asm volatile("msr fpsr, %0" : : "r"(saved->fpsr));
}

#else

// The C library's default environment is round to nearest with every exception masked.
void enterDoubleNearest(FpState* saved) {
    fegetenv(&saved->environment);
    fesetenv(FE_DFL_ENV);
}

void restoreFpState(const FpState* saved) { fesetenv(&saved->environment); }

#endif

}  // namespace vantorel
