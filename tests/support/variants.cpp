// The kernel variants of this build and CPU.
#include "variants.h"

namespace vantorel::test {

// Chooses variants by build target and, on x86, by asking the CPU at run time, so AVX2 is listed
// only where it can run. everyVariant puts the scalar reference ahead of this list, even an empty
// one.
std::vector<Isa> fastVariants() {
#if defined(VANTOREL_X86)
    std::vector<Isa> v = {Isa::Sse2};
    if (cpuHasAvx2()) v.push_back(Isa::Avx2);
    return v;
#elif defined(VANTOREL_ARM64) && defined(VANTOREL_TEST_NEON)
    return {Isa::Neon};
#else
    return {};
#endif
}

std::vector<Isa> everyVariant() {
    std::vector<Isa> v = {Isa::Scalar};
    for (Isa isa : fastVariants()) v.push_back(isa);
    return v;
}

const char* variantName(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return "reference";
        case Isa::Sse2: return "sse2";
        case Isa::Avx2: return "avx2";
        case Isa::Neon: return "neon";
    }
    return "?";
}

}  // namespace vantorel::test
