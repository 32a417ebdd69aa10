/* Design, set-up and block filtering for the plugin's tests, by direct library calls. */
#include "reference.h"

#include <string.h>

/* A refused design returns before tapSt is set up again. delayLine and dlySt are not touched here,
   so the filter's history carries over. */
int refRedesign(RefFilter* f, const FilterParams* params, double sampleRate) {
    if (filterDesign(params, sampleRate, f->taps) != 0) return -1;
    zelsIirlInitBq(IirTypeDirect, f->taps, 1, &f->tapSt);
    return 0;
}

int refInit(RefFilter* f, const FilterParams* params, double sampleRate) {
    memset(f, 0, sizeof *f);
    if (refRedesign(f, params, sampleRate) != 0) return -1;
    zelsIirlInitDlyl(&f->tapSt, f->delayLine, &f->dlySt);
    return 0;
}

void refRun(RefFilter* f, const float* in, float* out, ptrdiff_t n, const int32_t* blocks, int blockCount) {
    ptrdiff_t done = 0;
    int next = 0;
    while (done < n) {
        const int32_t want = blocks[next];
        /* For n = 10 and blocks 3,5,1 the calls take 3, 5, 1 and 1 samples. Sizes must be
           positive, or done would stop advancing. */
        const int32_t count = (int32_t)(n - done < want ? n - done : want);
        zelsbIirl(&f->tapSt, &f->dlySt, in + done, out + done, count);
        done += count;
        next = (next + 1) % blockCount;
    }
}
