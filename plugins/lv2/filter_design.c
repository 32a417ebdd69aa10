/* One biquad section designed by the bilinear transform with the frequency pre-warped:
 * w0 = 2 pi f / fs, alpha = sin(w0) / (2 Q), and for the peak A = 10^(gain / 40). */
#include "filter_design.h"

#include <math.h>

static const double kPi = 3.14159265358979323846;

static double limit(float value, double lo, double hi, double fallback) {
    /* NaN is the one value that differs from itself; both comparisons below are false for it, so
       it would otherwise pass through unlimited. */
    if (value != value) return fallback;
    return value < lo ? lo : value > hi ? hi : value;
}

FilterParams filterParams(float type, float frequency, float q, float gainDb, double sampleRate) {
    FilterParams p;
    /* At 48000 Hz the fraction gives 21600, so the fixed 20000 limit applies; at 1000 Hz it gives
       450, which then also replaces the 1000 Hz default. */
    double top = FILTER_FREQ_MAX_FRACTION * sampleRate;
    if (top > FILTER_FREQ_MAX) top = FILTER_FREQ_MAX;
    /* Limiting before rounding keeps the conversion to int in range: 1.5 becomes 2, and 7 becomes
       3. */
    p.type = (int)floor(limit(type, FilterLowPass, FilterPeaking, FilterLowPass) + 0.5);
    p.frequency =
        limit(frequency, FILTER_FREQ_MIN, top, FILTER_FREQ_DEFAULT < top ? FILTER_FREQ_DEFAULT : top);
    p.q = limit(q, FILTER_Q_MIN, FILTER_Q_MAX, FILTER_Q_DEFAULT);
    p.gainDb = limit(gainDb, FILTER_GAIN_MIN, FILTER_GAIN_MAX, 0.0);
    return p;
}

int filterDesign(const FilterParams* params, double sampleRate, float section[6]) {
    const double w0 = 2.0 * kPi * params->frequency / sampleRate;
    /* A frequency from filterParams keeps w0 between 0 and 0.9 pi, so alpha is positive and the
       division by a[0] is well defined. */
    const double cosw = cos(w0), alpha = sin(w0) / (2.0 * params->q);
    /* 1 - cos(w0) as 2 sin^2(w0 / 2), which keeps its digits at low frequencies. */
    const double half = sin(0.5 * w0), oneMinusCos = 2.0 * half * half;
    double b[3], a[3];
    int i;
    a[0] = 1.0 + alpha, a[1] = -2.0 * cosw, a[2] = 1.0 - alpha;
    switch (params->type) {
        case FilterLowPass: b[0] = 0.5 * oneMinusCos, b[1] = oneMinusCos, b[2] = 0.5 * oneMinusCos; break;
        /* 1 + cos(w0) is written as 2 - oneMinusCos. */
        case FilterHighPass: b[0] = 1.0 - 0.5 * oneMinusCos, b[1] = -(2.0 - oneMinusCos), b[2] = b[0]; break;
        case FilterBandPass: /* 0 dB at the centre */ b[0] = alpha, b[1] = 0.0, b[2] = -alpha; break;
        default: {
            const double A = pow(10.0, params->gainDb / 40.0);
            b[0] = 1.0 + alpha * A, b[1] = -2.0 * cosw, b[2] = 1.0 - alpha * A;
            /* a[1] stays as set above. At 0 dB A is 1, so b equals a and the signal passes
               unchanged. */
            a[0] = 1.0 + alpha / A, a[2] = 1.0 - alpha / A;
            break;
        }
    }
    {
        /* The checks run on the narrowed floats, since a small non-zero double can round to 0.0f. */
        float out[6];
        for (i = 0; i < 3; ++i) out[i] = (float)(b[i] / a[0]);
        out[3] = 1.0f, out[4] = (float)(a[1] / a[0]), out[5] = (float)(a[2] / a[0]);
        if (out[0] == 0.0f) return -1;
        for (i = 0; i < 6; ++i)
            if (!isfinite(out[i])) return -1;
        for (i = 0; i < 6; ++i) section[i] = out[i];
    }
    return 0;
}
