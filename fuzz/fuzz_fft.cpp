// Fuzz target for the real and CCS transforms and their table cache: transforms of many
// orders and any flags, interleaved with table releases and failed allocations; failed
// checks leave the samples untouched, valid transforms match the scalar reference's bits.
#include <stddef.h>
#include <stdint.h>

#include "core/memory.h"
#include "fft/kernels.h"
#include "fuzz_support.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::fuzz;

namespace {

constexpr int32_t kMaxOrder = 13;
constexpr int32_t kCap = (1 << kMaxOrder) + 2;

const Isa kVariants[] = {Isa::Scalar, Isa::Sse2, Isa::Avx2};

using Transform = void (*)(float*, int32_t, int32_t);

int32_t pickOrder(Input& in) {
    switch (in.below(8)) {
        case 0: return in.anyInt();
        case 1: return 30 + static_cast<int32_t>(in.below(2));
        default: return static_cast<int32_t>(in.below(kMaxOrder + 1));
    }
}

int32_t pickFlags(Input& in) {
    if (in.below(8) == 0) return in.anyInt();
    // Mostly one direction, sometimes with FftNoScale, FftInitOnly or FftFreeTables.
    int32_t flags = 1 + static_cast<int32_t>(in.below(3));
    if (in.below(4) == 0) flags |= FftNoScale;
    if (in.below(8) == 0) flags |= FftInitOnly;
    if (in.below(16) == 0) flags |= FftFreeTables;
    return flags;
}

void transform(Input& in, Guarded& samps) {
    const bool real = in.flag();
    const Transform fn = real ? zelsRealFft : zelsCcsFft;
    const int32_t order = pickOrder(in), flags = pickFlags(in);
    float* p = in.below(8) == 0 ? nullptr : samps.data();
    // Orders whose tables exist but that are too large for this buffer are left out.
    if (!(flags & FftFreeTables) && order > kMaxOrder && order < 30) return;
    // Orders 30 and 31 fail only after building tables of up to a GiB; they are tried here with
    // the allocator starved, which reaches the same report at once.
    const bool starved = in.below(6) == 0 || (order >= 30 && order <= 31 && !(flags & FftFreeTables));
    const std::vector<uint32_t> before = samps.snapshot();
    const bool badOrder = order < 0 || order > 31;
    const bool noTables = order >= 30;
    const bool stopsBeforeWork =
        (flags & FftInitOnly) || p == nullptr || ((flags & FftForward) != 0) == ((flags & FftInverse) != 0);

    if ((flags & FftFreeTables) || badOrder || noTables || stopsBeforeWork) {
        Recorder::reset();
        if (starved) failAllocations(0, 1 << 20);
        fn(p, order, flags);
        failAllocations(0, 0);
        FUZZ_CHECK(samps.equals(before));
        if (flags & FftFreeTables) {
            FUZZ_CHECK(Recorder::reportCount == 0);
            return;
        }
        if (badOrder || noTables) {
            FUZZ_CHECK(Recorder::reportCount == 1);
            FUZZ_CHECK(Recorder::lastStatus == (badOrder ? StatusBadArgument : StatusNoMemory));
            return;
        }
        // Without memory the tables of an order >= 2 may be missing; otherwise only the flag
        // and pointer checks can fail.
        const bool mayLackTables = starved && order >= 2;
        const int32_t wantReports = (flags & FftInitOnly) ? 0 : 1;
        FUZZ_CHECK(Recorder::reportCount == wantReports ||
                   (mayLackTables && Recorder::reportCount == 1 && Recorder::lastStatus == StatusNoMemory));
        return;
    }

    std::vector<uint32_t> first;
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        samps.restore(before);
        // Tables freed and rebuilt between variants must give the same bits.
        if (in.flag()) fn(nullptr, order, FftFreeTables);
        forceFftKernels(isa);
        Recorder::reset();
        if (starved) failAllocations(static_cast<int32_t>(in.below(4)), 1);
        fn(p, order, flags);
        failAllocations(0, 0);
        FUZZ_CHECK(Recorder::reportCount == 0);
        FUZZ_CHECK(samps.guardsIntact());
        const int32_t n = (1 << order) + 2;
        if (first.empty())
            first.assign(samps.bits(), samps.bits() + n);
        else
            FUZZ_CHECK(sameBits(samps.data(), reinterpret_cast<const float*>(first.data()), n));
    }
    forceFftKernels(bestIsa());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recorder::install();
    Input in(data, size);
    Guarded samps(kCap);
    samps.fill(in);
    for (int step = 0; step < 12 && !in.empty(); ++step) {
        transform(in, samps);
        FUZZ_CHECK(samps.guardsIntact());
    }
    return 0;
}
