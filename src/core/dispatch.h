// The run-time choice of one kernel family's variant: a pointer-sized word, null until
// first use, then set from the CPU's features. Every writer stores the same value for the
// same machine, so a relaxed atomic without a lock is enough; tests force a variant. A family
// without AVX-512 kernels runs its AVX2 ones at that level.
#pragma once

#include <atomic>

#include "core/cpu.h"

namespace vantorel {

template <class Kernels>
class KernelChoice {
  public:
    // The variants a build lacks are null (the x86 ones on arm64, NEON on x86, SIMD128 off
    // WebAssembly).
    constexpr KernelChoice(const Kernels* reference, const Kernels* sse2, const Kernels* avx2,
                           const Kernels* avx512 = nullptr, const Kernels* neon = nullptr,
                           const Kernels* simd128 = nullptr)
        : reference_(reference), sse2_(sse2), avx2_(avx2), avx512_(avx512), neon_(neon), simd128_(simd128) {}

    const Kernels& get() {
        const Kernels* k = chosen_.load(std::memory_order_relaxed);
        if (k == nullptr) {
            k = variant(bestIsa());
            chosen_.store(k, std::memory_order_relaxed);
        }
        return *k;
    }

    void force(Isa isa) { chosen_.store(variant(isa), std::memory_order_relaxed); }

  private:
    // A variant that this build lacks runs the reference.
    const Kernels* variant(Isa isa) const {
        const Kernels* k = reference_;
        switch (isa) {
            case Isa::Scalar: break;
            case Isa::Sse2: k = sse2_; break;
            case Isa::Avx2: k = avx2_; break;
            // A family without AVX-512 kernels runs its AVX2 ones at that level. Decided
            // here, not in the constructor: with the sanitizers' null checks the address of
            // another unit's table is no constant that can be compared with null.
            case Isa::Avx512: k = avx512_ != nullptr ? avx512_ : avx2_; break;
            case Isa::Neon: k = neon_; break;
            case Isa::Simd128: k = simd128_; break;
        }
        return k != nullptr ? k : reference_;
    }

    const Kernels* reference_;
    const Kernels* sse2_;
    const Kernels* avx2_;
    const Kernels* avx512_;
    const Kernels* neon_;
    const Kernels* simd128_;
    std::atomic<const Kernels*> chosen_{nullptr};
};

}  // namespace vantorel
