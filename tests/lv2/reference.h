/* The library's own result for the plugin's filter: the same design, set up with
 * zelsIirlInitBq and zelsIirlInitDlyl and run through zelsbIirl, called here directly in
 * blocks of sizes the caller chooses. */
#ifndef TESTS_LV2_REFERENCE_H
#define TESTS_LV2_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#include "filter_design.h"
#include "vantorel.h"

typedef struct RefFilter {
    float taps[6];
    float delayLine[2];
    IirTapState tapSt;
    IirDelayState dlySt;
} RefFilter;

/* Designs the section for `params` and clears the delay line. Returns 0, or -1 when the
 * design is refused. */
int refInit(RefFilter* f, const FilterParams* params, double sampleRate);

/* A new design on the running filter, its delay line kept. */
int refRedesign(RefFilter* f, const FilterParams* params, double sampleRate);

/* Filters n samples in consecutive calls of blocks[0], blocks[1], ... samples, the list
 * repeated from its start as often as needed (the last call takes what is left). */
void refRun(RefFilter* f, const float* in, float* out, ptrdiff_t n, const int32_t* blocks, int blockCount);

#endif
