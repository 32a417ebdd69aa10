// A scope in which the calling thread computes in IEEE double precision with
// rounding to nearest and every floating-point exception masked.
#pragma once

#include <stdint.h>

#include "core/arch.h"

#if !defined(VANTOREL_X86) && !defined(VANTOREL_ARM64)
#include <fenv.h>
#endif

namespace vantorel {

// The thread's floating-point control and status as found on entry. x86: the SSE
// control/status register and the x87 control word; the 32-bit build, whose calling
// convention moves values through the x87 registers, keeps the whole x87 environment
// (control, status and tag words).
// arm64: the control register (rounding, flush-to-zero, default NaN, trap enables) and the
// status register (flags). Elsewhere: the C library's environment.
struct FpState {
#if defined(VANTOREL_X86)
    uint32_t mxcsr;
#if defined(__x86_64__)
    uint16_t x87Control;
#else
    uint8_t x87Environment[28];
#endif
#elif defined(VANTOREL_ARM64)
    uint64_t fpcr;
    uint64_t fpsr;
#else
    fenv_t environment;
#endif
};

// Saves the thread's state into `saved`, then selects round to nearest, double
// precision, no flush or denormals-are-zero, every exception masked.
void enterDoubleNearest(FpState* saved);
// Puts back exactly the state that enterDoubleNearest saved, flags included.
void restoreFpState(const FpState* saved);

// Holds the double-precision, round-to-nearest setting from construction to destruction,
// so that every return path of a function restores its caller's setting.
class DoubleNearestScope {
  public:
    DoubleNearestScope() { enterDoubleNearest(&saved_); }
    ~DoubleNearestScope() { restoreFpState(&saved_); }
    DoubleNearestScope(const DoubleNearestScope&) = delete;
    DoubleNearestScope& operator=(const DoubleNearestScope&) = delete;

  private:
    FpState saved_;
};

}  // namespace vantorel
