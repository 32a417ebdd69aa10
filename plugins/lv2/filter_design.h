/* The plugin's filter design: one biquad section from the filter type, frequency, Q and gain,
 * after the bilinear-transform formulas of the classic audio equaliser designs. */
#ifndef VANTOREL_LV2_FILTER_DESIGN_H
#define VANTOREL_LV2_FILTER_DESIGN_H

enum FilterType { FilterLowPass = 0, FilterHighPass = 1, FilterBandPass = 2, FilterPeaking = 3 };

/* The settings a section is designed from, each within the range the plugin's ports declare. */
typedef struct FilterParams {
    int type;         /* FilterType */
    double frequency; /* Hz: the cut-off, the centre of the band or of the peak */
    double q;         /* quality: 0.7071 gives the flattest low- and high-pass */
    double gainDb;    /* the peak's gain in dB; the other types ignore it */
} FilterParams;

/* The ranges of the ports, the values that an unconnected or unset port stands for, and the
 * highest frequency as a fraction of the sample rate. */
#define FILTER_FREQ_MIN 10.0
#define FILTER_FREQ_MAX 20000.0
#define FILTER_FREQ_DEFAULT 1000.0
#define FILTER_FREQ_MAX_FRACTION 0.45
#define FILTER_Q_MIN 0.1
#define FILTER_Q_MAX 20.0
#define FILTER_Q_DEFAULT 0.7071
#define FILTER_GAIN_MIN (-24.0)
#define FILTER_GAIN_MAX 24.0

/* The host's raw port values brought into the ranges above: a NaN reads as the default, a
 * value outside a range as its nearest end, the type as the nearest of 0..3, and the frequency
 * at most FILTER_FREQ_MAX_FRACTION of the sample rate. */
FilterParams filterParams(float type, float frequency, float q, float gainDb, double sampleRate);

/* Writes the section b0 b1 b2 a0 a1 a2, scaled so that a0 = 1, in the layout that
 * zelsIirlInitBq reads. Returns 0, or -1 (writing nothing) when a coefficient would not be
 * finite or b0 would be zero, which zelsIirlInitBq refuses. */
int filterDesign(const FilterParams* params, double sampleRate, float section[6]);

#endif
