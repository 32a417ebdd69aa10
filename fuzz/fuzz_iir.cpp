// Fuzz target for the IIR tap and delay set-ups, the block filter and the filter objects:
// set-ups, blocks and frees in any order with any orders, types and pointers, allocation
// failures included; failed checks touch nothing, complex blocks match the scalar reference.
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include "core/memory.h"
#include "fuzz_support.h"
#include "iir/iirkern.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::fuzz;

namespace {

// Takes one World of guarded arrays, IIR records and two filter objects through at most 24 steps
// chosen by the input, so a step meets the state that earlier ones left. A step draws its
// arguments, predicts the number of reports, takes a Snapshot and makes the call. Calls due to
// fail must match the Snapshot afterwards; valid filter calls run under the available kernel
// variants from equal starting states. No order of set-up, filter and free is forced, because a
// wrong order is also a case with a predicted outcome.
constexpr int32_t kTapCap = 70;    // 2 * 34 + 2: direct form up to order 34, 11 biquads
constexpr int32_t kDelayCap = 72;  // at least the largest order those give
constexpr int32_t kIoCap = 2 * 300;
// From here on no block of a set-up fits in 32-bit byte sizes: nothing is allocated.
constexpr int32_t kHuge = 1 << 29;

enum class Samples { None, Real, Complex };

// State shared by the steps of one run. The records point into these arrays and `all` into the
// World itself, so a copied World would still refer to the first one's arrays.
struct World {
    Guarded taps{kTapCap}, vals{kTapCap}, line{kDelayCap}, in{kIoCap}, out{kIoCap};
    float* handOver = nullptr;
    IirTapState tap{};
    IirDelayState dly{};
    IirState objects[2]{};
    Samples kinds[2] = {Samples::None, Samples::None};

    // Snapshots are indexed in this order, and the steps rely on it: 0 is taps, 2 is line, 4 is
    // out.
    Guarded* all[5] = {&taps, &vals, &line, &in, &out};
    bool guardsIntact() const { return allGuardsIntact(all); }
};

// What a rejected call must leave unchanged. Objects are compared as records, pointers included;
// the delay values behind those pointers are not covered, so objectFilter saves them itself.
struct Snapshot {
    std::vector<std::vector<uint32_t>> arrays;
    float* handOver;
    IirTapState tap;
    IirDelayState dly;
    IirState objects[2];
    explicit Snapshot(const World& w)
        : arrays(snapshotAll(w.all)), handOver(w.handOver), tap(w.tap), dly(w.dly) {
        std::copy(std::begin(w.objects), std::end(w.objects), objects);
    }
    bool same(const World& w) const {
        return allEqual(w.all, arrays) && handOver == w.handOver && sameBytes(tap, w.tap) &&
               sameBytes(dly, w.dly) && sameBytes(objects, w.objects);
    }
};

template <class T>
T* maybeNull(Input& in, T* p) {
    return in.below(8) == 0 ? nullptr : p;
}

// Tests the pattern without its sign: zeros and NaNs are unusable divisors, infinities are not.
// 0x80000000 becomes 0 and is refused; 0xFF800000 becomes 0x7F800000, which is not above the
// limit.
bool unusable(uint32_t bits) { return (bits & 0x7FFFFFFFu) == 0 || (bits & 0x7FFFFFFFu) > 0x7F800000u; }
bool knownKind(int32_t kind) { return kind >= 0 && kind <= 3; }

// Mixes arbitrary values, huge sizes and sizes that fit. The largest huge draw is 2^29 + 191 *
// 2^23 = 2139095040, still below INT32_MAX. Small draws stop at 11 sections or order 34 and
// include 0, which is valid for direct form only.
int32_t pickOrder(Input& in, bool biquad) {
    switch (in.below(6)) {
        case 0: return in.anyInt();
        case 1: return kHuge + static_cast<int32_t>(in.below(192)) * (1 << 23);
        default: return static_cast<int32_t>(in.below(biquad ? 12 : 35));
    }
}
// Counted in 64 bits because 6 * size would overflow an int32 for the huge sizes.
int64_t coefficientCount(bool biquad, int32_t size) {
    return biquad ? 6 * int64_t{size} : 2 * int64_t{size} + 2;
}

const Isa kVariants[] = {Isa::Scalar, Isa::Sse2, Isa::Avx2, Isa::Avx512};

// A call that failed a check of its first group: exactly `count` reports, nothing touched.
void expectRejected(int32_t count, const Snapshot& before, const World& w) {
    FUZZ_CHECK(Recorder::reportCount == count);
    FUZZ_CHECK(before.same(w));
}

void tapSetUp(Input& in, World& w, bool biquad) {
    const int32_t iirType = in.below(4) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(3));
    const int32_t size = pickOrder(in, biquad);
    w.handOver = maybeNull(in, w.taps.data());
    float* taps =
        maybeNull(in, iirType == IirTypeHandOver ? reinterpret_cast<float*>(&w.handOver) : w.taps.data());
    IirTapState* st = maybeNull(in, &w.tap);
    const bool fails = !st || !taps || (biquad ? size <= 0 : size < 0) || iirType < 0 || iirType > 2 ||
                       (iirType == IirTypeHandOver && w.handOver == nullptr);
    // Only valid calls are skipped for size, as they would run past w.taps. A call due to fail is
    // made at any size, since it must return before touching the array.
    if (!fails && coefficientCount(biquad, size) > kTapCap) return;
    const Snapshot before(w);
    Recorder::reset();
    biquad ? zelsIirlInitBq(iirType, taps, size, st) : zelsIirlInit(iirType, taps, size, st);
    if (fails) return expectRejected(1, before, w);
    // A zero or NaN leading coefficient is reported once the fields are stored.
    bool divisorBad = false;
    const uint32_t* c = w.taps.bits();
    if (biquad) {
        // Judged on the saved coefficients, because the call normalises the live ones in place.
        // Section s has b0 at 6s and a0 at 6s + 3, so section 1 is judged by elements 6 and 9. The
        // first bad section ends the set-up, hence a single report.
        for (int32_t s = 0; s < size && !divisorBad; ++s)
            divisorBad = unusable(Guarded::element(before.arrays[0], 6 * s)) ||
                         unusable(Guarded::element(before.arrays[0], 6 * s + 3));
    } else {
        divisorBad = unusable(Guarded::element(before.arrays[0], size + 1));
    }
    FUZZ_CHECK(Recorder::reportCount == (divisorBad ? 1 : 0));
    FUZZ_CHECK(w.tap.taps == w.taps.data() && w.tap.order == (biquad ? 2 * size : size) &&
               w.tap.iirType == iirType);
    // Biquads are left out because the sections before the bad one have already been rewritten.
    if (!biquad && divisorBad)
        for (int32_t k = 0; k < kTapCap; ++k) FUZZ_CHECK(c[k] == Guarded::element(before.arrays[0], k));
    if (iirType == IirTypeHandOver) FUZZ_CHECK(w.handOver == nullptr);
}

// The set-up reports each failed check of a group and then stops, so the second group counts only
// if the first has no failure. Two null records give 2 reports; valid pointers with a tap state
// never set up give 1.
void delaySetUp(Input& in, World& w) {
    const IirTapState* st = maybeNull(in, &w.tap);
    IirDelayState* ds = maybeNull(in, &w.dly);
    float* dlyl = maybeNull(in, w.line.data());
    const int32_t first = !st + !ds;
    const int32_t second =
        first ? 0 : (w.tap.taps == nullptr) + !knownKind(w.tap.kind) + (w.tap.order > 0 && dlyl == nullptr);
    if (first + second == 0 && w.tap.order > kDelayCap) return;
    const Snapshot before(w);
    Recorder::reset();
    zelsIirlInitDlyl(st, dlyl, ds);
    if (first + second) return expectRejected(first + second, before, w);
    FUZZ_CHECK(Recorder::reportCount == 0 && w.dly.delayLine == dlyl);
    for (int32_t k = 0; k < w.tap.order; ++k) FUZZ_CHECK(w.line.bits()[k] == 0);
}

// Predicts reports in two groups like delaySetUp, then compares the variants on a valid block.
// Scalar comes first in kVariants and is never skipped, so its outputs and delay values are the
// reference.
void lowFilter(Input& in, World& w) {
    const IirTapState* st = maybeNull(in, &w.tap);
    IirDelayState* ds = maybeNull(in, &w.dly);
    const float* inSamps = maybeNull(in, w.in.data());
    float* outSamps = maybeNull(in, w.out.data());
    const int32_t numIters = in.below(4) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(kIoCap));
    const int32_t first = !st + !ds + !inSamps + !outSamps;
    const int32_t second = first ? 0
                                 : (w.tap.taps == nullptr) + !knownKind(w.tap.kind) +
                                       (w.tap.order > 0 && w.dly.delayLine == nullptr) + (numIters < 0);
    // A tap state set up here and a delay line of ours or none (order 0) keep the block in bounds.
    const bool inBounds = w.tap.taps == w.taps.data() && w.tap.order <= kDelayCap &&
                          (w.dly.delayLine == w.line.data() || w.tap.order == 0) && numIters <= kIoCap;
    if (first + second == 0 && !inBounds) return;
    const Snapshot before(w);
    if (first + second) {
        Recorder::reset();
        zelsbIirl(st, ds, inSamps, outSamps, numIters);
        return expectRejected(first + second, before, w);
    }
    std::vector<uint32_t> wantOut, wantLine;
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        // The filter advances the delay line; without putting it back, the next variant would
        // start from other delay values and its results could not be compared.
        w.line.restore(before.arrays[2]);
        w.out.restore(before.arrays[4]);
        setIirKernels(isa);
        Recorder::reset();
        zelsbIirl(st, ds, inSamps, outSamps, numIters);
        FUZZ_CHECK(Recorder::reportCount == 0);
        // A snapshot includes the guard zones and so is never empty, which makes this a test for
        // the first variant even when numIters is 0.
        if (wantOut.empty()) {
            wantOut = w.out.snapshot();
            wantLine = w.line.snapshot();
        } else {
            FUZZ_CHECK(sameBits(w.out.snapshot(), wantOut));
            FUZZ_CHECK(sameBits(w.line.snapshot(), wantLine));
        }
    }
    setIirKernels(bestIsa());
    for (int32_t i = numIters; i < kIoCap; ++i)
        FUZZ_CHECK(w.out.bits()[i] == Guarded::element(before.arrays[4], i));
}

// The outcomes are tested in the order the library reaches them: arguments, memory, divisors. An
// object that is already set counts as an argument failure, since setting it up again would lose
// the blocks it owns.
void objectSetUp(Input& in, World& w) {
    const int which = in.below(2);
    const bool biquad = in.flag(), complex = in.flag();
    const int32_t iirType = in.below(4) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(2));
    const int32_t size = pickOrder(in, biquad);
    const float* vals = maybeNull(in, w.vals.data());
    IirState* state = maybeNull(in, &w.objects[which]);
    const bool fails = !state || !vals || (biquad ? size <= 0 : size < 0) || iirType < 0 || iirType > 1 ||
                       state->marker == IirStateMarker;
    const bool huge = size >= kHuge;
    // Huge sizes still reach the call: even 2 * 2^29 + 2 floats take 2^32 + 8 bytes, so memory is
    // refused before w.vals is copied. Valid sizes in between are skipped because that copy would
    // run past w.vals.
    if (!fails && !huge && coefficientCount(biquad, size) > kTapCap) return;
    // Now and then one of the two blocks cannot be had.
    const int32_t skip = static_cast<int32_t>(in.below(3)), failing = in.below(4) == 0 ? 1 : 0;
    // A set-up is expected to ask for two blocks, even at order 0. Skipping 0 or 1 of them makes
    // it fail; skipping 2 puts the failure out of its reach.
    const bool noMemory = huge || (failing && skip < 2);
    const Snapshot before(w);
    Recorder::reset();
    failAllocations(skip, failing);
    if (complex)
        biquad ? zelcsIirInitBq(iirType, vals, size, state) : zelcsIirInit(iirType, vals, size, state);
    else
        biquad ? zelsIirInitBq(iirType, vals, size, state) : zelsIirInit(iirType, vals, size, state);
    // Undone ahead of the returns below, so that no later set-up meets the failure.
    failAllocations(0, 0);
    if (fails) return expectRejected(1, before, w);
    if (noMemory) {
        FUZZ_CHECK(Recorder::lastStatus == StatusNoMemory);
        return expectRejected(1, before, w);
    }
    bool divisorBad = false;
    for (int32_t s = 0; s < (biquad ? size : 1) && !divisorBad; ++s)
        divisorBad = biquad ? unusable(w.vals.bits()[6 * s]) || unusable(w.vals.bits()[6 * s + 3])
                            : unusable(w.vals.bits()[size + 1]);
    if (divisorBad) {
        // The tap set-up's own report, then the object's Backtrace; the object is unset.
        FUZZ_CHECK(Recorder::reportCount == 2 && Recorder::lastStatus == StatusBacktrace);
        FUZZ_CHECK(state->marker == 0);
        return;
    }
    FUZZ_CHECK(Recorder::reportCount == 0 && state->marker == IirStateMarker);
    w.kinds[which] = complex ? Samples::Complex : Samples::Real;
}

// Uses the call that matches the kind recorded by objectSetUp, as the library does not check it.
// The count is limited to 300 because a complex sample takes two floats.
void objectFilter(Input& in, World& w) {
    const int which = in.below(2);
    IirState* state = maybeNull(in, &w.objects[which]);
    const float* inSamps = maybeNull(in, w.in.data());
    float* outSamps = maybeNull(in, w.out.data());
    const int32_t numIters = in.below(4) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(kIoCap / 2));
    const bool set = w.objects[which].marker == IirStateMarker;
    const bool complex = set ? w.kinds[which] == Samples::Complex : in.flag();
    // The kernel's first group of checks (the pointers) stops it before the second (the count).
    const int32_t nullBuffers = !inSamps + !outSamps;
    const int32_t kernelReports = nullBuffers ? nullBuffers : numIters < 0;
    const bool runs = state && set && kernelReports == 0;
    if (runs && numIters > kIoCap / 2) return;
    const Snapshot before(w);
    auto call = [&] {
        Recorder::reset();
        return complex ? zelcsbIir(state, reinterpret_cast<const ComplexFloat*>(inSamps),
                                   reinterpret_cast<ComplexFloat*>(outSamps), numIters)
                       : zelsbIir(state, inSamps, outSamps, numIters);
    };
    if (!runs) {
        const int32_t result = call();
        if (!state || !set) {
            FUZZ_CHECK(result == StatusBadArgument);
            return expectRejected(1, before, w);
        }
        // One Backtrace follows the kernel's own reports: two null buffers give 2 + 1 = 3, a
        // negative count alone 1 + 1 = 2.
        FUZZ_CHECK(result == StatusBacktrace);
        return expectRejected(kernelReports + 1, before, w);
    }
    // Every variant from the same delay values must give the same outputs and delay values.
    IirState& s = w.objects[which];
    // Complex delay values take two floats each, so three complex sections (order 6) have 12. The
    // block belongs to the object and is in no Snapshot, hence the separate copy.
    const int64_t lineLen = (complex ? 2 : 1) * int64_t{s.tapSt.order};
    const std::vector<float> line(s.dlySt.delayLine, s.dlySt.delayLine + lineLen);
    std::vector<uint32_t> wantOut;
    std::vector<float> wantLine;
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        std::copy(line.begin(), line.end(), s.dlySt.delayLine);
        w.out.restore(before.arrays[4]);
        setIirKernels(isa);
        FUZZ_CHECK(call() == StatusOk && Recorder::reportCount == 0);
        // Checked per variant, because the next restore rewrites the guard zones of w.out and
        // would hide an overrun.
        FUZZ_CHECK(w.guardsIntact());
        if (wantOut.empty()) {
            wantOut = w.out.snapshot();
            wantLine.assign(s.dlySt.delayLine, s.dlySt.delayLine + lineLen);
        } else {
            FUZZ_CHECK(sameBits(w.out.snapshot(), wantOut));
            FUZZ_CHECK(sameBits(s.dlySt.delayLine, wantLine.data(), lineLen));
        }
    }
    setIirKernels(bestIsa());
}

void objectFree(Input& in, World& w) {
    const int which = in.below(2);
    IirState* state = maybeNull(in, &w.objects[which]);
    const bool set = w.objects[which].marker == IirStateMarker;
    const Snapshot before(w);
    Recorder::reset();
    const int32_t result = zelIirFree(state);
    if (!state || !set) {
        FUZZ_CHECK(result == StatusBadArgument);
        return expectRejected(1, before, w);
    }
    FUZZ_CHECK(result == StatusOk && Recorder::reportCount == 0 && w.objects[which].marker == 0);
    w.kinds[which] = Samples::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Must come before the first library call: in error mode 0 a report would end the process.
    Recorder::install();
    Input in(data, size);
    World w;
    for (Guarded* g : w.all) g->fill(in);
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        switch (in.below(8)) {
            case 0: tapSetUp(in, w, false); break;
            case 1: tapSetUp(in, w, true); break;
            case 2: delaySetUp(in, w); break;
            case 3: lowFilter(in, w); break;
            case 4: objectSetUp(in, w); break;
            case 5: objectFree(in, w); break;
            default: objectFilter(in, w); break;
        }
        FUZZ_CHECK(w.guardsIntact());
    }
    Recorder::reset();
    // Objects still set own two library blocks each, which would leak when the World goes.
    for (IirState& s : w.objects)
        if (s.marker == IirStateMarker) zelIirFree(&s);
    return 0;
}
