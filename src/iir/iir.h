// The low-level IIR operations as the filter objects call them, and their
// complex-sample twins.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// As zelsIirlInitDlyl with a delay line of tapStPtr->order ComplexFloat values
// (both parts cleared); reports under the name "zelcIirlInitDlyl".
void zelcIirlInitDlyl(const IirTapState* tapStPtr, ComplexFloat* dlyl, IirDelayState* dlyStPtr);

// zelsIirlInit, zelsIirlInitBq and zelsbIirl, reporting under those names; each
// returns true when it made no report. The filter objects decide by that, never by
// the stored status, which may hold a failure of an earlier call.
bool iirlInitDirect(int32_t iirType, float* taps, int32_t order, IirTapState* tapStPtr);
bool iirlInitBiquads(int32_t iirType, float* taps, int32_t numQuads, IirTapState* tapStPtr);
bool iirlFilterReal(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const float* inSamps,
                    float* outSamps, int32_t numIters);

// As zelsbIirl on ComplexFloat samples and a complex delay line: the real and
// the imaginary parts are filtered apart with the same real coefficients.
// Reports under the name "zelcsbIirl"; true when it made no report.
bool zelcsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const ComplexFloat* inSamps,
                ComplexFloat* outSamps, int32_t numIters);

}  // namespace vantorel
