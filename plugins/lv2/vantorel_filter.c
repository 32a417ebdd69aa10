/* An LV2 audio plugin built on vantorel: a low-pass, high-pass, band-pass or peaking filter of
 * one biquad section, designed here from the control ports and run through the low-level IIR
 * calls (zelsIirlInitBq, zelsIirlInitDlyl, zelsbIirl) on records inside the instance, so that
 * run() allocates nothing. */
#include <lv2/core/lv2.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "filter_design.h"
#include "vantorel.h"
#include "vantorel_filter.h"

/* Samples filtered per call when the host hands in the same buffer as input and output: an
 * even count, so that the pieces keep the pairs of one call over the whole block. */
#define SCRATCH_LEN 256
/* The longest piece given to one zelsbIirl call, whose count is a 32-bit signed integer. */
#define MAX_PIECE (1 << 30)

typedef struct Filter {
    const float* ports[FILTER_PORT_COUNT];
    double sampleRate;
    float settings[4];  /* type, frequency, Q and gain as last designed */
    float taps[6];      /* the section, normalised in place by zelsIirlInitBq */
    float delayLine[2]; /* w1, w2 */
    IirTapState tapSt;
    IirDelayState dlySt;
    float scratch[SCRATCH_LEN];
} Filter;

/* Designs the section for the current settings and sets up the tap state on it. The delay
 * line is kept, so that a change of setting goes on from the filter's present state. */
static void design(Filter* f, const float settings[4]) {
    const FilterParams p = filterParams(settings[0], settings[1], settings[2], settings[3], f->sampleRate);
    float section[6];
    if (filterDesign(&p, f->sampleRate, section) != 0) return;
    memcpy(f->taps, section, sizeof section);
    zelsIirlInitBq(IirTypeDirect, f->taps, 1, &f->tapSt);
    memcpy(f->settings, settings, sizeof f->settings);
}

static LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* bundlePath,
                              const LV2_Feature* const* features) {
    static const float defaults[4] = {FilterLowPass, (float)FILTER_FREQ_DEFAULT, (float)FILTER_Q_DEFAULT,
                                      0.0f};
    Filter* f;
    (void)descriptor, (void)bundlePath, (void)features;
    if (!(rate >= 1000.0 && rate <= 1e7)) return NULL;
    f = calloc(1, sizeof *f);
    if (!f) return NULL;
    f->sampleRate = rate;
    design(f, defaults);
    if (f->tapSt.taps == NULL) {
        free(f);
        return NULL;
    }
    zelsIirlInitDlyl(&f->tapSt, f->delayLine, &f->dlySt);
    return f;
}

static void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    Filter* f = instance;
    if (port < FILTER_PORT_COUNT) f->ports[port] = data;
}

/* A new start: the delay line cleared. */
static void activate(LV2_Handle instance) {
    Filter* f = instance;
    zelsIirlInitDlyl(&f->tapSt, f->delayLine, &f->dlySt);
}

static float control(const Filter* f, int port, float fallback) {
    return f->ports[port] ? *f->ports[port] : fallback;
}

static int overlap(const float* in, const float* out, ptrdiff_t count) {
    const uintptr_t a = (uintptr_t)in, b = (uintptr_t)out, bytes = (uintptr_t)count * sizeof(float);
    return a < b + bytes && b < a + bytes;
}

static void run(LV2_Handle instance, uint32_t sampleCount) {
    Filter* f = instance;
    const float* in = f->ports[FilterPortIn];
    float* out = (float*)f->ports[FilterPortOut];
    const float settings[4] = {control(f, FilterPortType, FilterLowPass),
                               control(f, FilterPortFrequency, (float)FILTER_FREQ_DEFAULT),
                               control(f, FilterPortQ, (float)FILTER_Q_DEFAULT),
                               control(f, FilterPortGain, 0.0f)};
    ptrdiff_t done = 0;
    const ptrdiff_t total = (ptrdiff_t)sampleCount;

    if (memcmp(settings, f->settings, sizeof settings) != 0) design(f, settings);
    if (!in || !out || total == 0) return;

    /* zelsbIirl needs input and output apart; a host may pass one buffer for both. */
    if (overlap(in, out, total)) {
        while (done < total) {
            const int32_t count = (int32_t)(total - done < SCRATCH_LEN ? total - done : SCRATCH_LEN);
            memcpy(f->scratch, in + done, (size_t)count * sizeof(float));
            zelsbIirl(&f->tapSt, &f->dlySt, f->scratch, out + done, count);
            done += count;
        }
        return;
    }
    while (done < total) {
        const int32_t count = (int32_t)(total - done < MAX_PIECE ? total - done : MAX_PIECE);
        zelsbIirl(&f->tapSt, &f->dlySt, in + done, out + done, count);
        done += count;
    }
}

static void deactivate(LV2_Handle instance) { (void)instance; }

static void cleanup(LV2_Handle instance) { free(instance); }

static const void* extensionData(const char* uri) {
    (void)uri;
    return NULL;
}

static const LV2_Descriptor kDescriptor = {FILTER_URI, instantiate, connectPort, activate,
                                           run,        deactivate,  cleanup,     extensionData};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : NULL;
}
