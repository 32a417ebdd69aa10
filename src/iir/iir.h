// The complex-sample twins of the low-level IIR operations, used by the
// filter objects for complex samples.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

// As zelsIirlInitDlyl with a delay line of tapStPtr->order ComplexFloat values
// (both parts cleared); reports under the name "zelcIirlInitDlyl".
void zelcIirlInitDlyl(const IirTapState* tapStPtr, ComplexFloat* dlyl, IirDelayState* dlyStPtr);

// As zelsbIirl on ComplexFloat samples and a complex delay line: the real and
// the imaginary parts are filtered apart with the same real coefficients.
// Reports under the name "zelcsbIirl".
void zelcsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const ComplexFloat* inSamps,
                ComplexFloat* outSamps, int32_t numIters);

}  // namespace vantorel
