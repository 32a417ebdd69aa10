// Fuzz target for the FIR set-ups and block filtering: set-ups, rate fields and loads in
// any order with any values, then blocks of any size; a failed check touches nothing, a
// valid block gives the scalar reference's bits under every kernel variant.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>

#include "fir/firkern.h"
#include "fuzz_support.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::fuzz;

namespace {

// Drives the FIR functions with calls decoded from the input bytes, up to 24 steps on one World
// whose arrays and two state records persist, so that what one step sets up is what a later
// filter() meets. A step that calls the library works out from the arguments and the current state
// whether the call has to fail, takes a Snapshot, clears the Recorder, makes the call and
// compares. Where a valid call would use memory beyond World's arrays, the step is left out.
constexpr int32_t kTapCap = 48;
constexpr int32_t kIoCap = 768;

struct World {
    Guarded taps{kTapCap}, source{kTapCap}, line{kTapCap}, history{kTapCap}, in{kIoCap}, out{kIoCap};
    FirTapState tap{};
    FirDelayState dly{};

    // The order is relied on: it gives the index into Snapshot::arrays, where 0 is taps, 2 is line
    // and 5 is out. The pointers refer to this object, so a memberwise copy would still point at
    // the original's arrays.
    Guarded* all[6] = {&taps, &source, &line, &history, &in, &out};
    bool guardsIntact() const { return allGuardsIntact(all); }
};

struct Snapshot {
    std::vector<std::vector<uint32_t>> arrays;
    FirTapState tap;
    FirDelayState dly;
    explicit Snapshot(const World& w) : arrays(snapshotAll(w.all)), tap(w.tap), dly(w.dly) {}
    bool same(const World& w) const {
        return allEqual(w.all, arrays) && sameBytes(tap, w.tap) && sameBytes(dly, w.dly);
    }
};

template <class T>
T* maybeNull(Input& in, T* p) {
    return in.below(8) == 0 ? nullptr : p;
}

bool rateFieldsInBounds(const FirTapState& t) {
    return t.upFactor >= 1 && t.downFactor >= 1 && t.upPhase >= 0 && t.upPhase < t.upFactor &&
           t.downPhase >= 0 && t.downPhase < t.downFactor;
}

// ceil(tapsLen / upFactor) for the lengths a set-up gives; a quotient rounded toward zero,
// plus one for a remainder, for the lengths only a host's own write can give.
int64_t delayLenFor(const FirTapState& t) {
    if (t.multiRate == 0) return t.tapsLen;
    // 10 taps at upFactor 4 give 2 + 1 = 3. Adding upFactor - 1 before dividing could overflow for
    // the large values pokeTapState() writes.
    return t.tapsLen / t.upFactor + (t.tapsLen % t.upFactor != 0 ? 1 : 0);
}

// The tap state's array is ours and its length fits in it.
bool tapsUsable(const World& w) { return w.tap.taps == w.taps.data() && w.tap.tapsLen <= kTapCap; }
bool lineUsable(const World& w) {
    return w.dly.delayLine == w.line.data() && w.dly.delayLen >= 0 && w.dly.delayLen <= kTapCap;
}

// The snapshot is compared only for a failing call; after a success the caller checks the results
// itself.
void expectOutcome(bool fails, const Snapshot& before, const World& w) {
    if (fails) {
        FUZZ_CHECK(Recorder::reportCount == 1 && Recorder::lastStatus == StatusBadArgument);
        FUZZ_CHECK(before.same(w));
    } else {
        FUZZ_CHECK(Recorder::reportCount == 0);
    }
    FUZZ_CHECK(w.guardsIntact());
}

void init(Input& in, World& w) {
    float* taps = maybeNull(in, w.taps.data());
    // Lengths far above the 48 elements count as valid here, since tapsUsable() keeps setTaps()
    // and filter() from making a valid call with them.
    const int32_t tapsLen = in.anyInt();
    FirTapState* st = maybeNull(in, &w.tap);
    const bool fails = !taps || !st || tapsLen <= 0;
    const Snapshot before(w);
    Recorder::reset();
    zelsFirlInit(taps, tapsLen, st);
    expectOutcome(fails, before, w);
    if (!fails)
        FUZZ_CHECK(w.tap.taps == taps && w.tap.tapsLen == tapsLen && w.tap.upFactor == 1 &&
                   w.tap.downFactor == 1 && w.tap.multiRate == 0 && w.tap.tapsLoaded == 1 &&
                   w.tap.reserved == 0);
}

void setTaps(Input& in, World& w) {
    const uint32_t pick = in.below(4);
    // One pick in four is null (all taps become 0) and one is the state's own array (the taps keep
    // their values); the rest copy from source.
    const float* taps = pick == 0 ? nullptr : pick == 1 ? w.tap.taps : w.source.data();
    FirTapState* st = maybeNull(in, &w.tap);
    const bool fails = !st;
    if (!fails && !tapsUsable(w)) return;
    const Snapshot before(w);
    Recorder::reset();
    zelsFirlSetTaps(taps, st);
    expectOutcome(fails, before, w);
    if (fails || w.tap.tapsLen <= 0) return;
    FUZZ_CHECK(w.tap.tapsLoaded == 1);
    for (int32_t k = 0; k < w.tap.tapsLen; ++k) {
        const uint32_t want = taps == nullptr           ? 0u
                              : taps == w.source.data() ? w.source.bits()[k]
                                                        : Guarded::element(before.arrays[0], k);
        FUZZ_CHECK(w.taps.bits()[k] == want);
    }
}

// The host's own writes to the tap state: rate fields, and now and then any field at all.
void pokeTapState(Input& in, World& w) {
    FirTapState& t = w.tap;
    t.multiRate = in.below(4) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(2));
    const bool wild = in.below(4) == 0;
    auto field = [&](int32_t small) { return wild ? in.anyInt() : small; };
    t.upFactor = field(1 + static_cast<int32_t>(in.below(6)));
    t.downFactor = field(1 + static_cast<int32_t>(in.below(6)));
    // Uses the factor set just above: 4 gives phases 0 to 3. The max keeps a zero or negative wild
    // factor from reaching below().
    t.upPhase = field(static_cast<int32_t>(in.below(static_cast<uint32_t>(std::max(t.upFactor, 1)))));
    t.downPhase = field(static_cast<int32_t>(in.below(static_cast<uint32_t>(std::max(t.downFactor, 1)))));
    if (in.below(8) == 0) t.tapsLoaded = in.anyInt();
    // Any length the record may hold (N >= 1); a length of 0 or below breaks the record's contract.
    if (in.below(8) == 0) t.tapsLen = std::max(in.anyInt(), 1);
    if (in.below(8) == 0) w.dly.delayLoaded = in.anyInt();
}

void initDlyl(Input& in, World& w) {
    const FirTapState* st = maybeNull(in, &w.tap);
    float* dlyl = maybeNull(in, w.line.data());
    FirDelayState* ds = maybeNull(in, &w.dly);
    const bool fails = !st || !dlyl || !ds || (w.tap.multiRate != 0 && !rateFieldsInBounds(w.tap));
    const Snapshot before(w);
    Recorder::reset();
    zelsFirlInitDlyl(st, dlyl, ds);
    expectOutcome(fails, before, w);
    // A success leaves delayLoaded at 0, so filter() expects a rejection until setDlyl() or a poke
    // makes it 1.
    if (!fails)
        FUZZ_CHECK(w.dly.delayLine == dlyl && w.dly.delayLen == delayLenFor(w.tap) && w.dly.delayLoaded == 0);
}

void setDlyl(Input& in, World& w) {
    const FirTapState* st = maybeNull(in, &w.tap);
    const uint32_t pick = in.below(4);
    const float* history = pick == 0 ? nullptr : pick == 1 ? w.dly.delayLine : w.history.data();
    FirDelayState* ds = maybeNull(in, &w.dly);
    const bool fails = !st || !ds;
    if (!fails && !lineUsable(w)) return;
    const Snapshot before(w);
    Recorder::reset();
    zelsFirlSetDlyl(st, history, ds);
    expectOutcome(fails, before, w);
    if (fails) return;
    // A single-rate line takes one history value fewer than its length: a line of 8 takes 7, while
    // a multi-rate line of 8 takes 8.
    const int32_t M = w.dly.delayLen, n = w.tap.multiRate == 0 ? M - 1 : M;
    const std::vector<uint32_t>& old = before.arrays[2];
    // History is stored back to front: with n = 4, line[0] gets history[3]. Passing the line
    // itself reverses it in place if delayLoaded was 0, and null gives zeros.
    for (int32_t i = 0; i < n; ++i) {
        uint32_t want = 0;
        if (history == w.line.data())
            want = Guarded::element(old, before.dly.delayLoaded != 0 ? i : n - 1 - i);
        else if (history != nullptr)
            want = w.history.bits()[n - 1 - i];
        FUZZ_CHECK(w.line.bits()[i] == want);
    }
    // Reversing a line that is already loaded would undo it: such a call changes nothing.
    const bool unchanged = history == w.line.data() && before.dly.delayLoaded != 0;
    // A poked flag such as 7 counts as loaded and is kept as it is, yet filter() expects a
    // rejection then, because it wants exactly 1.
    FUZZ_CHECK(w.dly.delayLoaded == (unchanged ? before.dly.delayLoaded : 1));
}

// Scalar has to stay first: filter() never skips it, and its output becomes the reference for the
// others.
const Isa kVariants[] = {Isa::Scalar, Isa::Sse2, Isa::Avx2, Isa::Avx512};

void filter(Input& in, World& w) {
    const float* inSamps = maybeNull(in, w.in.data());
    float* outSamps = maybeNull(in, w.out.data());
    const int32_t numIters = in.below(3) == 0 ? in.anyInt() : static_cast<int32_t>(in.below(160));
    FirTapState* st = maybeNull(in, &w.tap);
    FirDelayState* ds = maybeNull(in, &w.dly);
    const FirTapState& t = w.tap;
    // Everything that must make zelsbFirl refuse, including a delayLen that no longer matches
    // because a poke changed tapsLen, multiRate or upFactor after initDlyl().
    const bool fails = !st || !ds || !inSamps || !outSamps || numIters <= 0 || w.dly.delayLoaded != 1 ||
                       t.tapsLoaded != 1 || (t.multiRate != 0 && !rateFieldsInBounds(t)) ||
                       w.dly.delayLen != delayLenFor(t);
    // In 64 bits because a large numIters times a wild factor can exceed int32_t. 100 iterations
    // with downFactor 6 and upFactor 4 read 600 inputs and write 400 outputs.
    const int64_t inputs = t.multiRate ? int64_t{numIters} * t.downFactor : numIters;
    const int64_t outputs = t.multiRate ? int64_t{numIters} * t.upFactor : numIters;
    if (!fails && (!tapsUsable(w) || !lineUsable(w) || inputs > kIoCap || outputs > kIoCap)) return;
    const Snapshot before(w);
    if (fails) {
        Recorder::reset();
        zelsbFirl(st, ds, inSamps, outSamps, numIters);
        return expectOutcome(true, before, w);
    }
    std::vector<uint32_t> wantOut, wantLine;
    for (Isa isa : kVariants) {
        if (isa == Isa::Avx2 && !cpuHasAvx2()) continue;
        if (isa == Isa::Avx512 && !cpuHasAvx512()) continue;
        // Filtering may change the line, so each variant starts again from the saved one;
        // otherwise the second would see another history and its bits could rightly differ.
        w.line.restore(before.arrays[2]);
        w.out.restore(before.arrays[5]);
        setFirKernels(isa);
        Recorder::reset();
        zelsbFirl(st, ds, inSamps, outSamps, numIters);
        expectOutcome(false, before, w);
        if (wantOut.empty()) {
            wantOut.assign(w.out.bits(), w.out.bits() + kIoCap);
            wantLine.assign(w.line.bits(), w.line.bits() + kTapCap);
        } else {
            FUZZ_CHECK(sameBits(w.out.data(), reinterpret_cast<const float*>(wantOut.data()), kIoCap));
            FUZZ_CHECK(sameBits(w.line.data(), reinterpret_cast<const float*>(wantLine.data()), kTapCap));
        }
    }
    // Keeps later steps from running on whichever variant came last.
    setFirKernels(bestIsa());
    // Only the outputs of this block are written.
    for (int64_t i = outputs; i < kIoCap; ++i)
        FUZZ_CHECK(w.out.bits()[i] == Guarded::element(before.arrays[5], i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Recorder::install();
    Input in(data, size);
    World w;
    // The arrays start from the input; both records start zeroed, so filter() has to be refused
    // until other steps have set them up.
    for (Guarded* g : w.all) g->fill(in);
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        switch (in.below(8)) {
            case 0: init(in, w); break;
            case 1: setTaps(in, w); break;
            case 2: pokeTapState(in, w); break;
            case 3: initDlyl(in, w); break;
            case 4: setDlyl(in, w); break;
            default: filter(in, w); break;
        }
        FUZZ_CHECK(w.guardsIntact());
    }
    return 0;
}
