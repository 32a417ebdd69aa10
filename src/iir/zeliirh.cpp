// IIR filter objects: library-owned copies of the caller's coefficients and a
// delay line, set up, run block by block on real or complex samples, released.
#include <stdint.h>

#include "core/context.h"
#include "core/memory.h"
#include "iir/iir.h"
#include "vantorel.h"
#include "vector/arith.h"

using namespace vantorel;

namespace {

// Turns a caller's IIR coefficients into a filter object that owns its memory, then filters blocks
// of samples through it. The four set-up functions check their arguments and share one routine,
// which copies the coefficients, has the copy normalised in place and clears a delay line. The
// block functions hand both to the kernels, and the delay line carries the filter's past from one
// block to the next. The marker field orders the calls: set-up refuses a structure that holds it,
// while filtering and freeing refuse one that does not.
constexpr const char* kUnit = "zeliirh";
constexpr const char* kAlreadySet =
    "IIR filter state structure is already initialized! Use zelIirFree to free it";
constexpr const char* kNotSet = "IIR filter wasn't initialized";

enum class Form { Direct, Biquad };
enum class Samples { Real, Complex };

// A block of `count` floats or ComplexFloat values. A count that does not fit
// in 32 bits gets no block, as if the allocator had failed, so that no size
// computation can wrap into a short block.
float* allocFloats(int64_t count) {
    return count <= INT32_MAX ? static_cast<float*>(libAlloc32(static_cast<int32_t>(count))) : nullptr;
}

// The count is in samples, not floats, so real and complex filters of one order ask for the same
// count and only the element size differs.
void* allocDelayLine(Samples samples, int64_t count) {
    if (samples == Samples::Real) return allocFloats(count);
    return count <= INT32_MAX ? libAlloc64(static_cast<int32_t>(count)) : nullptr;
}

// The set-up after its checks: allocate both blocks, copy and normalise the
// coefficients, clear the delay line. `size` is the order or the section count.
void setUp(const char* fn, Form form, Samples samples, int32_t iirType, const float* tapVals, int32_t size,
           IirState* statePtr) {
    // A direct form has b0..bN and a0..aN, a biquad section six coefficients and two delays: order
    // 3 gives 8 taps and 3 delays, two sections give 12 and 4. The 64-bit sums matter from order
    // 1073741823 on, where 2 * size + 2 passes INT32_MAX and allocFloats returns null.
    const int64_t tapsLen = form == Form::Biquad ? 6 * int64_t{size} : 2 * int64_t{size} + 2;
    const int64_t delayLen = form == Form::Biquad ? 2 * int64_t{size} : int64_t{size};
    float* taps = allocFloats(tapsLen);
    void* delayLine = allocDelayLine(samples, delayLen);
    // One block may exist without the other, so both pointers are released. The caller's structure
    // has not been written to yet.
    if (taps == nullptr || delayLine == nullptr) {
        reportError(StatusNoMemory, fn, "insufficiency of memory for IIR filter state", kUnit, __LINE__);
        libFree(taps);
        libFree(delayLine);
        return;
    }

    statePtr->marker = IirStateMarker;
    // The copy cannot fail: both blocks exist and tapsLen is at least 2.
    zelsbCopy(tapVals, taps, static_cast<int32_t>(tapsLen));
    // Normalising overwrites the array it is given, which is why it works on the copy and tapVals
    // stays as the caller had it.
    const bool tapsSet = form == Form::Biquad ? iirlInitBiquads(iirType, taps, size, &statePtr->tapSt)
                                              : iirlInitDirect(iirType, taps, size, &statePtr->tapSt);
    // A leading coefficient of zero or NaN ends here. The callee has already reported the cause,
    // and this adds the public function's name.
    if (!tapsSet) {
        reportError(StatusBacktrace, fn, nullptr, kUnit, __LINE__);
        libFree(taps);
        libFree(delayLine);
        // The tap state may still point at the freed coefficients. Without the marker, no block
        // call or zelIirFree will use them, and the structure can be set up again.
        statePtr->marker = 0;
        return;
    }

    // This must follow the tap set-up, because the number of elements to clear is read from
    // tapSt.order.
    if (samples == Samples::Complex)
        zelcIirlInitDlyl(&statePtr->tapSt, static_cast<ComplexFloat*>(delayLine), &statePtr->dlySt);
    else
        zelsIirlInitDlyl(&statePtr->tapSt, static_cast<float*>(delayLine), &statePtr->dlySt);
}

// Passes on a failure that the kernel reported in this call as a Backtrace.
int32_t blockOutcome(bool filtered, const char* fn, int32_t line) {
    if (filtered) return StatusOk;
    return reportError(StatusBacktrace, fn, nullptr, kUnit, line);
}

}  // namespace

void VANTOREL_CALL zelsIirInit(int32_t iirType, const float* tapVals, int32_t order, IirState* statePtr) {
    if (statePtr == nullptr) return badArgument("zelsIirInit", "statePtr==0", kUnit, __LINE__);
    if (tapVals == nullptr) return badArgument("zelsIirInit", "tapVals==0", kUnit, __LINE__);
    // Order 0 is allowed: the filter is then the plain gain b0/a0.
    if (order < 0) return badArgument("zelsIirInit", "order < 0", kUnit, __LINE__);
    if (iirType != 0 && iirType != 1)
        return badArgument("zelsIirInit", "iirType is out of range", kUnit, __LINE__);
    // The marker is read before anything here has written to the structure, so a leftover marker
    // value counts as already set up.
    if (statePtr->marker == IirStateMarker) return badArgument("zelsIirInit", kAlreadySet, kUnit, __LINE__);

    setUp("zelsIirInit", Form::Direct, Samples::Real, iirType, tapVals, order, statePtr);
}

void VANTOREL_CALL zelsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                 IirState* statePtr) {
    if (statePtr == nullptr) return badArgument("zelsIirInitBq", "statePtr==0", kUnit, __LINE__);
    if (tapVals == nullptr) return badArgument("zelsIirInitBq", "tapVals==0", kUnit, __LINE__);
    // Unlike order 0 in the direct form, an empty cascade is refused.
    if (numQuads <= 0) return badArgument("zelsIirInitBq", "numQuads <= 0", kUnit, __LINE__);
    if (iirType != 0 && iirType != 1)
        return badArgument("zelsIirInitBq", "iirType is out of range", kUnit, __LINE__);
    if (statePtr->marker == IirStateMarker) return badArgument("zelsIirInitBq", kAlreadySet, kUnit, __LINE__);

    setUp("zelsIirInitBq", Form::Biquad, Samples::Real, iirType, tapVals, numQuads, statePtr);
}

void VANTOREL_CALL zelcsIirInit(int32_t iirType, const float* tapVals, int32_t order, IirState* statePtr) {
    if (statePtr == nullptr) return badArgument("zelcsIirInit", "statePtr==0", kUnit, __LINE__);
    if (tapVals == nullptr) return badArgument("zelcsIirInit", "tapVals==0", kUnit, __LINE__);
    if (order < 0) return badArgument("zelcsIirInit", "order < 0", kUnit, __LINE__);
    if (iirType != 0 && iirType != 1)
        return badArgument("zelcsIirInit", "iirType is out of range", kUnit, __LINE__);
    if (statePtr->marker == IirStateMarker) return badArgument("zelcsIirInit", kAlreadySet, kUnit, __LINE__);

    // The coefficients stay real for complex samples; only the delay line changes its element
    // type.
    setUp("zelcsIirInit", Form::Direct, Samples::Complex, iirType, tapVals, order, statePtr);
}

void VANTOREL_CALL zelcsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                  IirState* statePtr) {
    if (statePtr == nullptr) return badArgument("zelcsIirInitBq", "statePtr==0", kUnit, __LINE__);
    if (tapVals == nullptr) return badArgument("zelcsIirInitBq", "tapVals==0", kUnit, __LINE__);
    if (numQuads <= 0) return badArgument("zelcsIirInitBq", "numQuads <= 0", kUnit, __LINE__);
    if (iirType != 0 && iirType != 1)
        return badArgument("zelcsIirInitBq", "iirType is out of range", kUnit, __LINE__);
    if (statePtr->marker == IirStateMarker)
        return badArgument("zelcsIirInitBq", kAlreadySet, kUnit, __LINE__);

    setUp("zelcsIirInitBq", Form::Biquad, Samples::Complex, iirType, tapVals, numQuads, statePtr);
}

int32_t VANTOREL_CALL zelsbIir(IirState* statePtr, const float* inSamps, float* outSamps, int32_t numIters) {
    if (statePtr == nullptr)
        return reportError(StatusBadArgument, "zelsbIir", "statePtr==0", kUnit, __LINE__);
    if (statePtr->marker != IirStateMarker)
        return reportError(StatusBadArgument, "zelsbIir", kNotSet, kUnit, __LINE__);

    // Null sample pointers and a negative numIters are caught in the callee. With numIters 0 it
    // succeeds and leaves the output and the delay line alone.
    const bool filtered = iirlFilterReal(&statePtr->tapSt, &statePtr->dlySt, inSamps, outSamps, numIters);
    return blockOutcome(filtered, "zelsbIir", __LINE__);
}

int32_t VANTOREL_CALL zelcsbIir(IirState* statePtr, const ComplexFloat* inSamps, ComplexFloat* outSamps,
                                int32_t numIters) {
    if (statePtr == nullptr)
        return reportError(StatusBadArgument, "zelcsbIir", "statePtr==0", kUnit, __LINE__);
    if (statePtr->marker != IirStateMarker)
        return reportError(StatusBadArgument, "zelcsbIir", kNotSet, kUnit, __LINE__);

    // The kernel uses two floats per delay element, so the state must come from zelcsIirInit or
    // zelcsIirInitBq.
    const bool filtered = zelcsbIirl(&statePtr->tapSt, &statePtr->dlySt, inSamps, outSamps, numIters);
    return blockOutcome(filtered, "zelcsbIir", __LINE__);
}

int32_t VANTOREL_CALL zelIirFree(IirState* statePtr) {
    if (statePtr == nullptr)
        return reportError(StatusBadArgument, "zelIirFree", "statePtr==0", kUnit, __LINE__);
    if (statePtr->marker != IirStateMarker)
        return reportError(StatusBadArgument, "zelIirFree", kNotSet, kUnit, __LINE__);

    libFree(statePtr->tapSt.taps);
    libFree(statePtr->dlySt.delayLine);
    // With the marker cleared, a second free is reported as a bad argument instead of releasing
    // the blocks twice.
    statePtr->marker = 0;
    return StatusOk;
}
