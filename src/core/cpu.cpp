// CPUID and XGETBV queries behind the run-time choice of kernels on x86; the other
// targets have one variant each, fixed when they are compiled.
#include "core/cpu.h"

#if defined(VANTOREL_X86)
#include <cpuid.h>
#include <stdint.h>
#endif

namespace vantorel {

#if defined(VANTOREL_X86)

namespace {

// XCR0, the register state the OS saves on a context switch.
uint32_t savedState() {
    uint32_t eax, edx;
    asm volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return eax;
}

// SSE (bit 1) and AVX (bit 2) state.
bool osSavesYmm() { return (savedState() & 0x6u) == 0x6u; }

// Besides those, the opmask registers (bit 5), the upper halves of ZMM0-15 (bit 6) and
// ZMM16-31 (bit 7).
bool osSavesZmm() { return (savedState() & 0xE6u) == 0xE6u; }

}  // namespace

bool cpuHasAvx2() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool fma = ecx & (1u << 12), osxsave = ecx & (1u << 27), avx = ecx & (1u << 28);
    if (!(fma && osxsave && avx) || !osSavesYmm()) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return ebx & (1u << 5);
}

bool cpuHasAvx512() {
    if (!cpuHasAvx2() || !osSavesZmm()) return false;
    unsigned eax, ebx, ecx, edx;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool f = ebx & (1u << 16), dq = ebx & (1u << 17), vl = ebx & (1u << 31);
    return f && dq && vl;
}

Isa bestIsa() {
    if (cpuHasAvx512()) return Isa::Avx512;
    return cpuHasAvx2() ? Isa::Avx2 : Isa::Sse2;
}

#else

bool cpuHasAvx2() { return false; }

bool cpuHasAvx512() { return false; }

// AdvSIMD is part of every AArch64 CPU that runs Linux: nothing to ask.
#if defined(VANTOREL_ARM64)
Isa bestIsa() { return Isa::Neon; }
#elif defined(VANTOREL_WASM)
// The module is compiled for SIMD128; an engine without it refuses the whole module.
Isa bestIsa() { return Isa::Simd128; }
#else
Isa bestIsa() { return Isa::Scalar; }
#endif

#endif

}  // namespace vantorel
