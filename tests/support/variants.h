// Test support: the kernel variants this build has and this machine runs, and a visible skip
// for the AVX-512 ones.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/cpu.h"

namespace vantorel::test {

// The fast variants up to AVX2 that this CPU runs: SSE2, and AVX2 where it has it.
inline std::vector<Isa> variantsUpToAvx2() {
    std::vector<Isa> v = {Isa::Sse2};
    if (cpuHasAvx2()) v.push_back(Isa::Avx2);
    return v;
}

// The fast variants that the tests of every family force: those up to AVX2 on x86; NEON on
// arm64; SIMD128 on WebAssembly; none on other targets, which run the references only.
inline std::vector<Isa> fastVariants() {
#if defined(VANTOREL_X86)
    return variantsUpToAvx2();
#elif defined(VANTOREL_ARM64)
    return {Isa::Neon};
#elif defined(VANTOREL_WASM)
    return {Isa::Simd128};
#else
    return {};
#endif
}

// The reference first, then the fast variants.
inline std::vector<Isa> everyVariant() {
    std::vector<Isa> v = {Isa::Scalar};
    for (Isa isa : fastVariants()) v.push_back(isa);
    return v;
}

inline const char* isaName(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return "reference";
        case Isa::Sse2: return "sse2";
        case Isa::Avx2: return "avx2";
        case Isa::Avx512: return "avx512";
        case Isa::Neon: return "neon";
        case Isa::Simd128: return "simd128";
    }
    return "?";
}

}  // namespace vantorel::test

// Ends the calling test as skipped, with the reason, where the AVX-512 kernels cannot run.
#define VANTOREL_SKIP_WITHOUT_AVX512()                                                         \
    do {                                                                                       \
        if (!::vantorel::cpuHasAvx512())                                                       \
            GTEST_SKIP() << "this CPU or OS lacks AVX-512 F/DQ/VL with opmask and ZMM state; " \
                            "the AVX-512 kernels are not run here";                            \
    } while (0)
