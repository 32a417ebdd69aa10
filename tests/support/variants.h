// The kernel variants that this build has and this CPU runs, for the tests that force each
// one in turn against the scalar reference.
#pragma once

#include <vector>

#include "core/cpu.h"

namespace vantorel::test {

// The fast variants: SSE2 and, where the CPU has it, AVX2 on x86; NEON on arm64; none on
// other targets, which run the references only.
std::vector<Isa> fastVariants();

// The reference first, then the fast variants.
std::vector<Isa> everyVariant();

const char* variantName(Isa isa);

}  // namespace vantorel::test
