// Test support: the kernel variants this build has and this machine runs, and a visible skip
// for the AVX-512 ones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"

namespace vantorel::test {

// The fast variants up to AVX2 that this CPU runs: SSE2, and AVX2 where it has it.
inline std::vector<Isa> variantsUpToAvx2() {
    std::vector<Isa> v = {Isa::Sse2};
    if (cpuHasAvx2()) v.push_back(Isa::Avx2);
    return v;
}

// The fast variants that the tests of every family force: on x86 those up to AVX2 and AVX-512
// where the CPU has it (the AVX-512 tests of each family say so where it does not); NEON on
// arm64; SIMD128 on WebAssembly; none on other targets, which run the references only.
inline std::vector<Isa> fastVariants() {
#if defined(VANTOREL_X86)
    std::vector<Isa> v = variantsUpToAvx2();
    if (cpuHasAvx512()) v.push_back(Isa::Avx512);
    return v;
#elif defined(VANTOREL_ARM64)
    return {Isa::Neon};
#elif defined(VANTOREL_WASM)
    return {Isa::Simd128};
#else
    return {};
#endif
}

// Every fast variant this build has, whether or not the CPU runs it: a test instance for each,
// which skips where the CPU lacks it (see VANTOREL_SKIP_UNLESS_CPU_RUNS).
inline std::vector<Isa> builtFastVariants() {
#if defined(VANTOREL_X86)
    return {Isa::Sse2, Isa::Avx2, Isa::Avx512};
#elif defined(VANTOREL_ARM64) && defined(VANTOREL_TEST_NEON)
    return {Isa::Neon};
#elif defined(VANTOREL_WASM)
    return {Isa::Simd128};
#else
    return {};
#endif
}

// Whether this machine runs the variant.
inline bool cpuRuns(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return true;
#if defined(VANTOREL_X86)
        case Isa::Sse2: return true;
#endif
        case Isa::Avx2: return cpuHasAvx2();
        case Isa::Avx512: return cpuHasAvx512();
#if defined(VANTOREL_ARM64)
        case Isa::Neon: return true;
#endif
#if defined(VANTOREL_WASM)
        case Isa::Simd128: return true;
#endif
        default: return false;
    }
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

// The variants as test parameters, named after them: the fast ones this build has, or the
// reference and those.
inline auto fastIsas() { return ::testing::ValuesIn(builtFastVariants()); }
inline auto referenceAndFastIsas() {
    std::vector<Isa> v = {Isa::Scalar};
    for (Isa isa : builtFastVariants()) v.push_back(isa);
    return ::testing::ValuesIn(v);
}
inline std::string isaParamName(const ::testing::TestParamInfo<Isa>& info) { return isaName(info.param); }

}  // namespace vantorel::test

// Ends the calling test as skipped, with the reason, where the AVX-512 kernels cannot run.
#define VANTOREL_SKIP_WITHOUT_AVX512()                                                         \
    do {                                                                                       \
        if (!::vantorel::cpuHasAvx512())                                                       \
            GTEST_SKIP() << "this CPU or OS lacks AVX-512 F/DQ/VL with opmask and ZMM state; " \
                            "the AVX-512 kernels are not run here";                            \
    } while (0)

// Ends the calling test as skipped, with the reason, where this machine cannot run the variant.
#define VANTOREL_SKIP_UNLESS_CPU_RUNS(isa)                                                      \
    do {                                                                                        \
        if (!::vantorel::test::cpuRuns(isa))                                                    \
            GTEST_SKIP() << "this CPU or OS lacks what the " << ::vantorel::test::isaName(isa)  \
                         << " kernels need (AVX2 and FMA; AVX-512 F/DQ/VL with opmask and ZMM " \
                            "state): they are not run here";                                    \
    } while (0)
