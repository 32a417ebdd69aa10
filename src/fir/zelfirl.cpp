// FIR tap and delay-line states with their set-ups, and block filtering in
// single-rate and multi-rate mode.
#include <stddef.h>
#include <stdint.h>

#include "core/bits.h"
#include "core/context.h"
#include "core/pinned.h"
#include "fir/bytes.h"
#include "fir/firkern.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zelfirl";

// The multi-rate fields within their bounds: factors at least 1, each phase below its factor.
bool rateFieldsInBounds(const FirTapState& tapSt) {
    return tapSt.upFactor >= 1 && tapSt.downFactor >= 1 && tapSt.upPhase >= 0 &&
           tapSt.upPhase < tapSt.upFactor && tapSt.downPhase >= 0 && tapSt.downPhase < tapSt.downFactor;
}

// The delay-line length a tap state asks for: tapsLen, or ceil(tapsLen / upFactor) in multi-rate mode.
int32_t delayLenFor(const FirTapState& tapSt) {
    if (tapSt.multiRate == 0) return tapSt.tapsLen;
    const int32_t quotient = tapSt.tapsLen / tapSt.upFactor;
    return tapSt.tapsLen % tapSt.upFactor != 0 ? quotient + 1 : quotient;
}

// d[m] = x[numIn-1-m] for m < min(M, numIn): the block's newest inputs, newest first.
void refreshDelayLine(float* d, int32_t M, const float* x, int64_t numIn) {
    const int64_t count = numIn < M ? numIn : M;
    for (int64_t m = 0; m < count; ++m) storeBits(d + m, loadBits(x + numIn - 1 - m));
}

void filterSingleRate(const float* t, int32_t N, float* d, const float* x, float* y, int32_t L) {
    if (N == 1) {
        const uint32_t last = loadBits(x + L - 1);  // read before any output is written
        for (int32_t n = 0; n < L; ++n) y[n] = static_cast<float>(pinned::mul(t[0], x[n]));
        storeBits(d, last);
        return;
    }
    // First stretch: outputs that reach into the history, through the delay line.
    const FirKernels& kernels = firKernels();
    kernels.firstStretch(t, N, d, x, y, L < N ? L : N);
    if (L <= N) return;
    // Second stretch, straight from the input: an odd output alone, then pairs of outputs.
    int32_t n = N;
    if ((L - N) % 2 != 0) {
        y[n] = sequentialSum(t, N, 1, 0, x + n, -1);
        ++n;
    }
    kernels.pairedStretch(t, N, x + n, y + n, L - n);
    refreshDelayLine(d, N, x, L);
}

// The first output position Pd + i*D at or beyond `target`.
int64_t firstOutputFrom(int64_t target, int32_t Pd, int32_t D) {
    if (Pd >= target) return Pd;
    return Pd + (target - Pd + D - 1) / D * D;
}

// Multi-rate with U = 1: every grid point carries an input, and output i is the
// single-rate output at input position Pd + i*D.
void filterDecimating(const FirTapState& tapSt, float* d, int32_t M, const float* x, float* y, int32_t L) {
    const float* t = tapSt.taps;
    const int32_t N = tapSt.tapsLen, D = tapSt.downFactor, Pd = tapSt.downPhase;
    const int64_t numIn = static_cast<int64_t>(L) * D;
    const int64_t fromInput = firstOutputFrom(N, Pd, D);
    const int64_t stretchEnd = fromInput < numIn ? fromInput : numIn;
    int64_t i = 0;
    // First stretch: inputs pass through the delay line while outputs reach into the history.
    for (int64_t g = 0; g < stretchEnd; ++g) {
        pushSample(d, M, x + g);
        if (g == Pd + i * D) y[i++] = sequentialSum(t, N, 1, 0, d, 1);
    }
    // Second stretch: every term lies inside the block.
    if (i < L) firKernels().stridedSums(t, N, 1, 0, x + Pd + i * D, D, y + i, 1, L - i);
    refreshDelayLine(d, M, x, numIn);
}

// Multi-rate with U > 1, walking the U-times finer grid: input q arrives at Pu + q*U,
// output i is taken at Pd + i*D from the polyphase branch u of the newest input.
void filterResampling(const FirTapState& tapSt, float* d, int32_t M, const float* x, float* y, int32_t L) {
    const float* t = tapSt.taps;
    const int32_t N = tapSt.tapsLen, U = tapSt.upFactor, Pu = tapSt.upPhase;
    const int32_t D = tapSt.downFactor, Pd = tapSt.downPhase;
    const int64_t numOut = static_cast<int64_t>(L) * U, grid = numOut * D;
    const int64_t fromInput = firstOutputFrom(U > N ? U : N, Pd, D);
    const int64_t stretchEnd = fromInput < grid ? fromInput : grid;
    int64_t q = 0, i = 0;  // the next input to arrive, the next output to compute
    // First stretch, from one grid point that carries an input or an output to the next:
    // an arriving input passes through the delay line first, so that d[0] is the newest
    // input at or before an output's grid point g, input q - 1 at nextIn - U.
    for (int64_t nextIn = Pu, nextOut = Pd;;) {
        const int64_t g = nextIn < nextOut ? nextIn : nextOut;
        if (g >= stretchEnd) break;
        if (g == nextIn) {
            pushSample(d, M, x + q++);
            nextIn += U;
        }
        if (g == nextOut) {
            const int32_t u = static_cast<int32_t>(g - (nextIn - U));
            y[i++] = sequentialSum(t, N, U, u, d, 1);
            nextOut += D;
        }
    }
    // Second stretch: from here on every term lies inside the block. Outputs i and i + U
    // share the polyphase branch u, their newest inputs D apart, so each run of them goes at
    // once; four neighbouring runs whose newest inputs lie within four samples go side by side.
    const FirKernels& kernels = firKernels();
    // From here on outputs and inputs are counted in pointer-sized integers (each indexes a
    // block in memory), stepped from output to output without dividing (64-bit arithmetic
    // is several instructions, and division a library call, on the 32-bit build).
    const ptrdiff_t outs = static_cast<ptrdiff_t>(numOut), at = static_cast<ptrdiff_t>(i);
    const ptrdiff_t end = outs - at < U ? outs : at + U;
    const int64_t g0 = Pd + i * D;
    const ptrdiff_t dq = D / U;
    const int32_t du = D % U;
    ptrdiff_t newestIn = static_cast<ptrdiff_t>((g0 - Pu) / U);
    int32_t branch = static_cast<int32_t>(g0 - Pu - int64_t{newestIn} * U);
    // Branch uu + du, which can pass the largest 32-bit value, compared as uu >= U - du.
    const auto advance = [&](ptrdiff_t& qq, int32_t& uu) {
        qq += dq;
        if (uu >= U - du) {
            uu -= U - du;
            ++qq;
        } else {
            uu += du;
        }
    };
    // Each run has R outputs up to output at + split, one less after.
    const ptrdiff_t R = (outs - at - 1) / U + 1, split = outs - at - (R - 1) * U;
    const auto runsFrom = [&](ptrdiff_t out) { return out - at < split ? R : R - 1; };
    for (ptrdiff_t first = at; first < end;) {
        ptrdiff_t laneQ[4] = {newestIn};
        int32_t laneU[4] = {branch};
        const bool grouped = kernels.groupSums != nullptr && D >= 3 && end - first >= 4;
        for (int m = 1; grouped && m < 4; ++m) {
            laneQ[m] = laneQ[m - 1];
            laneU[m] = laneU[m - 1];
            advance(laneQ[m], laneU[m]);
        }
        const ptrdiff_t runs = runsFrom(first);
        if (!grouped || laneQ[3] - laneQ[0] > 3) {
            kernels.stridedSums(t, N, U, branch, x + newestIn, D, y + first, U, runs);
            advance(newestIn, branch);
            ++first;
            continue;
        }
        int32_t newest[4], full = 0;
        for (int m = 0; m < 4; ++m) {
            newest[m] = static_cast<int32_t>(laneQ[m] - laneQ[0]);
            full += runsFrom(first + m) == runs;
        }
        kernels.groupSums(t, N, U, laneU, newest, x + newestIn, newestIn, D, y + first, U, runs, full);
        newestIn = laneQ[3];
        branch = laneU[3];
        advance(newestIn, branch);
        first += 4;
    }
    refreshDelayLine(d, M, x, static_cast<int64_t>(L) * D);
}

}  // namespace

void VANTOREL_CALL zelsFirlInit(float* taps, int32_t tapsLen, FirTapState* tapStPtr) {
    if (taps == nullptr || tapStPtr == nullptr)
        return badArgument("zelsFirlInit", "Null buffer pointer", kUnit, __LINE__);
    if (tapsLen <= 0) return badArgument("zelsFirlInit", "Invalid array length", kUnit, __LINE__);

    tapStPtr->tapsLoaded = 0;
    tapStPtr->downPhase = 0;
    tapStPtr->upPhase = 0;
    tapStPtr->multiRate = 0;
    tapStPtr->tapsLen = tapsLen;
    tapStPtr->downFactor = 1;
    tapStPtr->upFactor = 1;
    tapStPtr->taps = taps;
    // The array is already the state's own: this only marks the coefficients loaded.
    zelsFirlSetTaps(taps, tapStPtr);
    tapStPtr->reserved = 0;
}

void VANTOREL_CALL zelsFirlSetTaps(const float* taps, FirTapState* tapStPtr) {
    if (tapStPtr == nullptr) return badArgument("zelsFirlSetTaps", "Null buffer pointer", kUnit, __LINE__);

    const int64_t bytes = int64_t{tapStPtr->tapsLen} * 4;
    if (taps == nullptr)
        fillBytes(tapStPtr->taps, 0, bytes);
    else
        copyBytes(tapStPtr->taps, taps, bytes);  // nothing to do when taps is the state's array
    tapStPtr->tapsLoaded = 1;
}

void VANTOREL_CALL zelsFirlInitDlyl(const FirTapState* tapStPtr, float* dlyl, FirDelayState* dlyStPtr) {
    if (dlyl == nullptr || dlyStPtr == nullptr || tapStPtr == nullptr)
        return badArgument("zelsFirlInitDlyl", "Null buffer pointer", kUnit, __LINE__);
    if (tapStPtr->multiRate != 0 && !rateFieldsInBounds(*tapStPtr))
        return badArgument("zelsFirlInitDlyl", "Not filter mode", kUnit, __LINE__);

    dlyStPtr->delayLine = dlyl;
    dlyStPtr->delayLen = delayLenFor(*tapStPtr);
    dlyStPtr->delayLoaded = 0;
}

void VANTOREL_CALL zelsFirlSetDlyl(const FirTapState* tapStPtr, const float* history,
                                   FirDelayState* dlyStPtr) {
    if (dlyStPtr == nullptr || tapStPtr == nullptr)
        return badArgument("zelsFirlSetDlyl", "Null buffer pointer", kUnit, __LINE__);

    float* d = dlyStPtr->delayLine;
    // Single-rate keeps its last element as a working slot, outside the history.
    const int32_t n = tapStPtr->multiRate == 0 ? dlyStPtr->delayLen - 1 : dlyStPtr->delayLen;
    if (history == nullptr) {
        fillBytes(d, 0, int64_t{dlyStPtr->delayLen} * 4);
    } else if (history == d) {
        // A loaded line is already newest first: reversing it again would undo that.
        if (dlyStPtr->delayLoaded != 0) return;
        for (int32_t i = 0; i < n / 2; ++i) {
            const uint32_t older = loadBits(d + i);
            storeBits(d + i, loadBits(d + n - 1 - i));
            storeBits(d + n - 1 - i, older);
        }
    } else {
        for (int32_t i = 0; i < n; ++i) storeBits(d + i, loadBits(history + n - 1 - i));
    }
    dlyStPtr->delayLoaded = 1;
}

void VANTOREL_CALL zelsbFirl(const FirTapState* tapStPtr, FirDelayState* dlyStPtr, const float* inSamps,
                             float* outSamps, int32_t numIters) {
    if (dlyStPtr == nullptr || tapStPtr == nullptr || inSamps == nullptr || outSamps == nullptr)
        return badArgument("zelsbFirl", "Null buffer pointer", kUnit, __LINE__);
    if (numIters <= 0) return badArgument("zelsbFirl", "Invalid array length", kUnit, __LINE__);
    if (dlyStPtr->delayLoaded != 1 || tapStPtr->tapsLoaded != 1)
        return badArgument("zelsbFirl", "Not filter mode", kUnit, __LINE__);
    if (tapStPtr->multiRate != 0 && !rateFieldsInBounds(*tapStPtr))
        return badArgument("zelsbFirl", "Not filter mode", kUnit, __LINE__);
    if (dlyStPtr->delayLen != delayLenFor(*tapStPtr))
        return badArgument("zelsbFirl", "Not filter mode", kUnit, __LINE__);

    float* d = dlyStPtr->delayLine;
    const int32_t M = dlyStPtr->delayLen;
    if (tapStPtr->multiRate == 0)
        filterSingleRate(tapStPtr->taps, M, d, inSamps, outSamps, numIters);
    else if (tapStPtr->upFactor == 1)
        filterDecimating(*tapStPtr, d, M, inSamps, outSamps, numIters);
    else
        filterResampling(*tapStPtr, d, M, inSamps, outSamps, numIters);
}
