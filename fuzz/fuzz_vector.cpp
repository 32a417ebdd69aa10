// Fuzz target for the elementwise operations, square root and logarithm, polar conversion
// and up-/down-sampling: any lengths, factors, phases and pointers; failed checks touch
// nothing, valid calls give the scalar reference's bits and stay inside their buffers.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <bit>

#include "fuzz_support.h"
#include "sampling/samplkern.h"
#include "vantorel.h"
#include "vector/rootln.h"
#include "vector/veckern.h"

using namespace vantorel;
using namespace vantorel::fuzz;

namespace {

// Applies up to 16 operations chosen by the input to three shared buffers, so later steps work on
// earlier results. A step draws lengths and pointers, decides whether the call must fail, and
// skips valid calls too large for the buffers. A rejected call must give one report and leave the
// Snapshot equal. Elementwise and sampling results are compared with separate reference loops,
// root and logarithm with the first kernel variant, while the polar conversions are checked for
// reports and guard zones only.
constexpr int32_t kCap = 160;  // floats in each source buffer
constexpr int32_t kOutCap = 4 * kCap;

struct World {
    Guarded a{kOutCap}, b{kOutCap}, c{kOutCap};
    // No call can produce this count, so an untouched value stands out until the first success.
    int32_t dstLen = -7;
    int32_t phase = 0;

    void fill(Input& in) {
        for (Guarded* g : {&a, &b, &c}) g->fill(in);
    }
    bool guardsIntact() const { return a.guardsIntact() && b.guardsIntact() && c.guardsIntact(); }
};

struct Snapshot {
    std::vector<uint32_t> a, b, c;
    int32_t dstLen, phase;
    explicit Snapshot(const World& w)
        : a(w.a.snapshot()), b(w.b.snapshot()), c(w.c.snapshot()), dstLen(w.dstLen), phase(w.phase) {}
    bool same(const World& w) const {
        return w.a.equals(a) && w.b.equals(b) && w.c.equals(c) && w.dstLen == dstLen && w.phase == phase;
    }
};

// The pointer the fuzzer picks: mostly the buffer, sometimes null.
template <class T>
T* maybeNull(Input& in, T* p) {
    return in.below(8) == 0 ? nullptr : p;
}

const Isa kVariants[] = {Isa::Scalar, Isa::Sse2, Isa::Avx2, Isa::Avx512};

// After a call that should have failed its checks: one report, nothing touched.
void expectRejected(const Snapshot& before, const World& w) {
    FUZZ_CHECK(Recorder::reportCount == 1 && Recorder::lastStatus == StatusBadArgument);
    FUZZ_CHECK(before.same(w));
}

// Under every kernel variant this machine runs: the reference's bits.
void elementwise(Input& in, World& w, int op) {
    const int32_t len = in.anyInt();
    float* vec = maybeNull(in, w.a.data());
    const bool fails = len <= 0 || vec == nullptr;
    if (!fails && len > kCap) return;
    const Snapshot before(w);
    // Copied and later compared over all 160 floats, so that a kernel writing past len is noticed
    // as well.
    std::vector<float> want(w.a.data(), w.a.data() + kCap);
    const uint32_t levelBits = in.pattern();
    float level;
    memcpy(&level, &levelBits, 4);
    const int32_t relOp = in.anyInt();
    auto call = [&] {
        Recorder::reset();
        if (op == 0) zelsbAbs1(vec, len);
        if (op == 1) zelsbThresh1(vec, len, level, relOp);
        if (op == 2) zelsbMpy1(level, vec, len);
    };
    if (fails) {
        call();
        return expectRejected(before, w);
    }
    if (op == 0) absReference(want.data(), len);
    // Only relOp 0 selects "less"; any other drawn value, negative ones included, must act as
    // "greater".
    if (op == 1) threshReference(want.data(), len, levelBits, relOp == RelOpLess);
    if (op == 2) mpyReference(level, want.data(), len);
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        w.a.restore(before.a);
        setVecKernels(isa);
        call();
        FUZZ_CHECK(Recorder::reportCount == 0);
        FUZZ_CHECK(sameBits(w.a.data(), want.data(), kCap));
    }
    // The kernel choice is process-wide, so the last variant tried would otherwise stay in force
    // for later steps.
    setVecKernels(bestIsa());
}

// zelsbSqrt1 and zelsbLn2 under every kernel variant this machine runs: the same bits.
void rootAndLog(Input& in, World& w, bool ln) {
    const int32_t len = in.anyInt();
    float* src = maybeNull(in, w.a.data());
    // A set flag makes dst the source itself, which tries the logarithm in place. The root has no
    // dst, so a null one is a failure only for ln.
    float* dst = in.flag() ? src : maybeNull(in, w.b.data());
    const bool fails = len <= 0 || src == nullptr || (ln && dst == nullptr);
    if (!fails && len > kCap) return;
    const Snapshot before(w);
    if (fails) {
        Recorder::reset();
        ln ? zelsbLn2(src, dst, len) : zelsbSqrt1(src, len);
        return expectRejected(before, w);
    }
    const std::vector<float> input(src, src + len);
    bool negative = false;
    // Tests the sign bit and not x < 0, because -0.0 and negative NaNs must be reported too.
    for (float x : input) negative |= (std::bit_cast<uint32_t>(x) >> 31) != 0;
    std::vector<float> first;
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        setRootLnKernels(isa);
        // The root overwrites its input, as does the logarithm when dst is src, so each variant
        // needs the input put back.
        std::copy(input.begin(), input.end(), src);
        Recorder::reset();
        ln ? zelsbLn2(src, dst, len) : zelsbSqrt1(src, len);
        // The root reports a negative element after processing the whole vector.
        FUZZ_CHECK(Recorder::reportCount == (!ln && negative ? 1 : 0));
        float* out = ln ? dst : src;
        if (first.empty())
            first.assign(out, out + len);
        else
            FUZZ_CHECK(sameBits(out, first.data(), len));
    }
    setRootLnKernels(bestIsa());
    FUZZ_CHECK(w.guardsIntact());
}

// The complex side is p0 in one direction and p2 in the other. It takes 2 * length floats, at most
// 320, which fit the 640 of a buffer.
void polar(Input& in, World& w, bool toPolar) {
    const int32_t length = in.anyInt();
    float* p0 = maybeNull(in, w.a.data());
    float* p1 = maybeNull(in, w.b.data());
    float* p2 = maybeNull(in, w.c.data());
    const bool fails = length <= 0 || !p0 || !p1 || !p2;
    if (!fails && length > kCap) return;
    const Snapshot before(w);
    Recorder::reset();
    if (toPolar)
        zelcbCartToPolar(reinterpret_cast<ComplexFloat*>(p0), p1, p2, length);
    else
        zelcbPolarToCart(p0, p1, reinterpret_cast<ComplexFloat*>(p2), length);
    if (fails) return expectRejected(before, w);
    FUZZ_CHECK(Recorder::reportCount == 0);
    FUZZ_CHECK(w.guardsIntact());
}

// Zero insertion and decimation written out plainly, on 64-bit indices.
void upReference(const uint32_t* src, int64_t n, uint32_t* dst, int64_t factor, int64_t phase) {
    for (int64_t i = 0; i < n * factor; ++i) dst[i] = 0;
    // With n = 2, factor 3 and phase 1 the six outputs are 0, src[0], 0, 0, src[1], 0.
    for (int64_t k = 0; k < n; ++k) dst[phase + k * factor] = src[k];
}
int64_t downReference(const uint32_t* src, int64_t n, uint32_t* dst, int64_t factor, int64_t* phase) {
    // With n = 5, factor 3 and phase 1 it keeps elements 1 and 4 and stops at i = 7, so the next
    // block starts at phase 2. If the phase is at or past n nothing is kept and the phase drops by
    // n.
    int64_t count = 0, i = *phase;
    for (; i < n; i += factor) dst[count++] = src[i];
    *phase = i - n;
    return count;
}

// Under every kernel variant this machine runs: the plain loops' bits, count and phase.
void sampling(Input& in, World& w, bool up) {
    const int32_t srcLen = in.anyInt(), factor = in.anyInt();
    w.phase = in.flag() ? static_cast<int32_t>(in.below(8)) : in.anyInt();
    float* src = maybeNull(in, w.a.data());
    float* dst = in.below(4) == 0 ? src : maybeNull(in, w.b.data());
    int32_t* dstLen = maybeNull(in, &w.dstLen);
    int32_t* phase = maybeNull(in, &w.phase);
    // *phase is read only after the null test. The product is formed in 64 bits, since 2^30 * 2
    // would already overflow an int32.
    const bool fails = srcLen <= 0 || !src || !dst || !dstLen || !phase || factor <= 0 || *phase < 0 ||
                       *phase >= factor || (up && int64_t{srcLen} * factor > INT32_MAX);
    // Down-sampling needs no limit on factor, as it never yields more outputs than inputs;
    // up-sampling 160 samples fits up to factor 4.
    if (!fails && (srcLen > kCap || (up && int64_t{srcLen} * factor > kOutCap))) return;
    const Snapshot before(w);
    auto call = [&] {
        Recorder::reset();
        up ? zelsUpSample(src, srcLen, dst, dstLen, factor, phase)
           : zelsDownSample(src, srcLen, dst, dstLen, factor, phase);
    };
    if (fails) {
        call();
        return expectRejected(before, w);
    }
    std::vector<uint32_t> want(kOutCap);
    int64_t wantPhase = before.phase, count;
    if (up) {
        upReference(w.a.bits(), srcLen, want.data(), factor, wantPhase);
        count = int64_t{srcLen} * factor;
    } else {
        count = downReference(w.a.bits(), srcLen, want.data(), factor, &wantPhase);
    }
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        // Both buffers go back because dst may be src, and the phase because down-sampling moves
        // it on.
        w.a.restore(before.a);
        w.b.restore(before.b);
        w.phase = before.phase;
        w.dstLen = before.dstLen;
        setSamplingKernels(isa);
        call();
        FUZZ_CHECK(Recorder::reportCount == 0);
        FUZZ_CHECK(w.guardsIntact());
        FUZZ_CHECK(w.dstLen == count && w.phase == wantPhase);
        FUZZ_CHECK(memcmp(reinterpret_cast<uint32_t*>(dst), want.data(), static_cast<size_t>(count) * 4) ==
                   0);
    }
    setSamplingKernels(bestIsa());
}

}  // namespace

// Results stay in the buffers from step to step; the World is rebuilt for each input, so none
// reach the next run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recorder::install();
    Input in(data, size);
    World w;
    w.fill(in);
    for (int step = 0; step < 16 && !in.empty(); ++step) {
        switch (in.below(9)) {
            case 0: elementwise(in, w, 0); break;
            case 1: elementwise(in, w, 1); break;
            case 2: elementwise(in, w, 2); break;
            case 3: rootAndLog(in, w, false); break;
            case 4: rootAndLog(in, w, true); break;
            case 5: polar(in, w, true); break;
            case 6: polar(in, w, false); break;
            case 7: sampling(in, w, true); break;
            default: sampling(in, w, false); break;
        }
        FUZZ_CHECK(w.guardsIntact());
    }
    return 0;
}
