// Loops over the rows of a 2-D array for the Python package: one call from Python runs a
// transform or a filter on every row, each row exactly as a call of its own would.
#include <cstddef>
#include <cstdint>

#include "vantorel.h"

#define ZELPY_API extern "C" __attribute__((visibility("default")))

// Real or CCS transforms of `rows` rows of floats that start `stride` floats apart.
ZELPY_API void zelpyFftRows(int32_t inverse, float* samps, std::ptrdiff_t stride, int32_t rows, int32_t order,
                            int32_t flags) {
    for (std::ptrdiff_t i = 0; i < rows; ++i) {
        if (inverse)
            zelsCcsFft(samps + i * stride, order, flags);
        else
            zelsRealFft(samps + i * stride, order, flags);
    }
}

// One IIR tap state over `rows` channels: delay line i starts delayStride floats after
// delay line i - 1, input and output row i `stride` floats after row i - 1.
ZELPY_API void zelpyIirRows(const IirTapState* tapStPtr, float* delay, std::ptrdiff_t delayStride,
                            const float* inSamps, float* outSamps, std::ptrdiff_t stride, int32_t rows,
                            int32_t numIters) {
    for (std::ptrdiff_t i = 0; i < rows; ++i) {
        IirDelayState line{delay + i * delayStride};
        zelsbIirl(tapStPtr, &line, inSamps + i * stride, outSamps + i * stride, numIters);
    }
}

// One FIR tap state over `rows` channels, each with its delay state dlyStPtrs[i]. With
// `fresh` set, delay state i is first set up, cleared, on the delayLen floats at
// delay + i * delayStride: a new signal on every row.
ZELPY_API void zelpyFirRows(const FirTapState* tapStPtr, FirDelayState* dlyStPtrs, int32_t fresh,
                            float* delay, std::ptrdiff_t delayStride, const float* inSamps,
                            std::ptrdiff_t inStride, float* outSamps, std::ptrdiff_t outStride, int32_t rows,
                            int32_t numIters) {
    for (std::ptrdiff_t i = 0; i < rows; ++i) {
        if (fresh) {
            zelsFirlInitDlyl(tapStPtr, delay + i * delayStride, dlyStPtrs + i);
            zelsFirlSetDlyl(tapStPtr, nullptr, dlyStPtrs + i);
        }
        zelsbFirl(tapStPtr, dlyStPtrs + i, inSamps + i * inStride, outSamps + i * outStride, numIters);
    }
}
