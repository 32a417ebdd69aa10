/* vantorel: signal processing on blocks of 32-bit float samples.
 * The public C interface: exported functions, caller-owned records, constants and status codes. */
#ifndef VANTOREL_H
#define VANTOREL_H

#include <stdint.h>

#if defined(_WIN32)
#define VANTOREL_CALL __cdecl
#define VANTOREL_API
#elif defined(__GNUC__)
#define VANTOREL_CALL
#define VANTOREL_API __attribute__((visibility("default")))
#else
#define VANTOREL_CALL
#define VANTOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Floating-point environment ------------------------------------------
 * Every function but zelsbLn2 computes under the calling thread's SSE control
 * (MXCSR): the documented bits hold in the default environment (round to
 * nearest, no flush-to-zero, no denormals-are-zero), and a host that selects
 * another rounding mode, FTZ or DAZ changes the results of every function but
 * zelsbLn2 (round toward zero gives 2.44948959 for a lone zelsbSqrt1 of 6.0; DAZ
 * makes the root of the subnormal 0x00000003 +0.0). Every function leaves the
 * MXCSR control bits, the x87 control word and the x87 status word (condition
 * codes aside) as it found them; only the MXCSR exception flags may gain bits.
 * A host that unmasks x87 exceptions meets no fault caused by the library.
 *
 * ---- Threads ---------------------------------------------------------------
 * The library keeps three things for the whole process: the error context
 * (written only when a call fails), the FFT table cache and the kernel choice
 * (a word written atomically, always with the same value). These calls may run
 * at the same time on different threads, provided none of them fails:
 *   - the vector, polar, up- and down-sampling functions, on buffers that no
 *     other running call writes;
 *   - FIR set-ups and zelsbFirl, IIR set-ups and zelsbIirl, and the filter
 *     objects (set-up, filtering, zelIirFree), each on records, delay lines
 *     and buffers of its own (a tap state that is only read may be shared);
 *   - zelsRealFft and zelsCcsFft transforms of orders whose tables already
 *     exist, made beforehand with FftInitOnly (or an earlier transform) of the
 *     same function, each on its own samps.
 * The host serialises against every other call: the creation of FFT tables
 * (a transform or FftInitOnly of an order without tables), FftFreeTables, and
 * any call that may fail (its report writes the shared error context; the
 * filter objects also read the stored status). */

/* ---- Status codes -------------------------------------------------------
 * Every failed check is reported through the process-wide error context.
 * While the error mode is 0 (the mode at load, and no exported function
 * changes it) the report ends the host process with exit code 1 and
 * prints nothing. */
enum {
    StatusOk = 0,
    StatusBacktrace = -1,
    StatusInternal = -3,
    StatusNoMemory = -4,
    StatusBadArgument = -5,
    StatusUnsupported = -6,
    StatusNoConvergence = -7,
    StatusAutotrace = -8,
    StatusNullPointer = -10,
    StatusBadPointer = -12,
    StatusBadStructure = -13,
    StatusBadLength = -14
};

/* A complex sample: real part first. */
typedef struct ComplexFloat {
    float re;
    float im;
} ComplexFloat;

/* ---- Elementwise vector operations --------------------------------------- */

/* Relational codes of zelsbThresh1: 0 is "less", every other value "greater". */
enum { RelOpLess = 0, RelOpGreater = 1 };

/* vec[i] = |vec[i]| for i < len, by clearing the sign bit of each pattern
 * (NaN payloads kept, -0.0 becomes +0.0).
 * Reports "len<=0" (len <= 0), then "vec==0". */
VANTOREL_API void VANTOREL_CALL zelsbAbs1(float* vec, int32_t len);

/* Replaces by `level` every element that lies below it (relOp RelOpLess) or
 * above it (any other relOp). Elements and level are compared as sign and
 * magnitude bit patterns: -0.0 < +0.0, negative NaNs below -inf, positive
 * NaNs above +inf. Values written are bit copies.
 * Reports "len<=0", then "vec==0". */
VANTOREL_API void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp);

/* dst[i] = val * dst[i] for i < n, one single-precision product per element
 * under the caller's rounding mode.
 * Reports "n<=0", then "dst==0". */
VANTOREL_API void VANTOREL_CALL zelsbMpy1(float val, float* dst, int32_t n);

/* ---- FIR filtering, low level ---------------------------------------------
 * The caller owns both records and the arrays they point to; the library only
 * fills the records and loads the arrays, and allocates nothing. Calling order:
 * zelsFirlInit, zelsFirlInitDlyl, zelsFirlSetDlyl, then any number of
 * zelsbFirl blocks; zelsFirlSetTaps and zelsFirlSetDlyl may be called again
 * between blocks. All five report StatusBadArgument under their own name from
 * the source unit "zelfirl"; a failed check changes neither record nor array. */

/* The filter: coefficients t[0..tapsLen-1], t[k] weighing the input that is k
 * steps old, and the rate fields of the multi-rate mode. zelsFirlInit sets the
 * single-rate values (1, 0, 1, 0, 0); a caller that wants multi-rate filtering
 * stores its own values after zelsFirlInit and before zelsFirlInitDlyl, with
 * upFactor >= 1, 0 <= upPhase < upFactor, downFactor >= 1 and
 * 0 <= downPhase < downFactor. */
typedef struct FirTapState {
    float* taps;        /* the caller's array given to zelsFirlInit; loads write into it */
    int32_t tapsLen;    /* N >= 1 */
    int32_t upFactor;   /* U, interpolation factor */
    int32_t upPhase;    /* position of the first input on the U-times finer grid */
    int32_t downFactor; /* D, decimation factor */
    int32_t downPhase;  /* position of the first output on the finer grid */
    int32_t multiRate;  /* 0: single-rate, rate fields ignored; otherwise multi-rate */
    int32_t tapsLoaded; /* 1 once coefficients are loaded; zelsbFirl wants exactly 1 */
    int32_t reserved;   /* set to 0 by zelsFirlInit, read by nothing */
} FirTapState;

/* The filter's memory of past inputs, newest first: delayLine[0] is the most
 * recent input, delayLine[m] the one m steps older. In single-rate mode the
 * last element is a working slot whose value never reaches an output; after a
 * block it holds the N-th most recent input. */
typedef struct FirDelayState {
    float* delayLine;    /* the caller's array given to zelsFirlInitDlyl */
    int32_t delayLen;    /* tapsLen, or ceil(tapsLen / upFactor) in multi-rate mode */
    int32_t delayLoaded; /* 0 after set-up, 1 once loaded; zelsbFirl wants exactly 1 */
} FirDelayState;

/* Sets up *tapStPtr for single-rate filtering with the tapsLen coefficients in
 * `taps`, which becomes the state's array (nothing is copied); tapsLoaded = 1,
 * reserved = 0.
 * Reports "Null buffer pointer" (taps or tapStPtr null), then
 * "Invalid array length" (tapsLen <= 0). */
VANTOREL_API void VANTOREL_CALL zelsFirlInit(float* taps, int32_t tapsLen, FirTapState* tapStPtr);

/* Loads coefficients into the state's array: tapsLen floats copied from `taps`
 * as bit patterns, in order (nothing when taps is the state's array), or +0.0
 * everywhere when taps is null; tapsLoaded = 1. `taps` must not overlap the
 * state's array unless it is that array.
 * Reports "Null buffer pointer" (tapStPtr null). */
VANTOREL_API void VANTOREL_CALL zelsFirlSetTaps(const float* taps, FirTapState* tapStPtr);

/* Sets up *dlyStPtr on the caller's array `dlyl` of delayLen floats, where
 * delayLen is tapsLen in single-rate mode and ceil(tapsLen / upFactor) in
 * multi-rate mode. The array is not touched; delayLoaded = 0, so the delay line
 * must be loaded with zelsFirlSetDlyl before filtering. Set it up again
 * whenever the tap state's length or rate fields change.
 * Reports "Null buffer pointer" (dlyl, dlyStPtr or tapStPtr null), then
 * "Not filter mode" (multi-rate with a rate field out of its bounds). */
VANTOREL_API void VANTOREL_CALL zelsFirlInitDlyl(const FirTapState* tapStPtr, float* dlyl,
                                                 FirDelayState* dlyStPtr);

/* Loads the delay line from `history`, past inputs oldest first: its n values
 * go in reversed, the last history value into delayLine[0], as bit patterns
 * (n = delayLen - 1 in single-rate mode, delayLen in multi-rate mode; the
 * elements behind the first n are untouched). A null history zeroes all
 * delayLen elements. When history is the delay line itself, its first n
 * elements are reversed in place, unless the state is already loaded, in which
 * case nothing changes. Otherwise history must not overlap the delay line.
 * Sets delayLoaded = 1.
 * Reports "Null buffer pointer" (dlyStPtr or tapStPtr null). */
VANTOREL_API void VANTOREL_CALL zelsFirlSetDlyl(const FirTapState* tapStPtr, const float* history,
                                                FirDelayState* dlyStPtr);

/* Filters one block and leaves the delay line holding the newest inputs, so
 * that consecutive blocks continue one signal.
 * Single-rate: numIters inputs give numIters outputs,
 *   y[n] = sum over k < N of t[k] * x[n-k], earlier inputs from the delay line.
 * Multi-rate (U = upFactor, D = downFactor): numIters*D inputs give numIters*U
 *   outputs. Input q sits at point upPhase + q*U of a U-times finer grid,
 *   output i at point g = downPhase + i*D; with q the newest input at or before
 *   g and u its distance from g, y = sum over k (while u + k*U < N) of
 *   t[u + k*U] * x[q-k], or +0.0 when u >= N. That is zero insertion, filtering
 *   at the fine rate and keeping every D-th output, without products of the
 *   inserted zeros. Every call covers whole periods, so blocks line up.
 * Products and sums are formed in double and rounded once to float per output.
 * Single-rate sums go one product at a time in increasing k while outputs
 * reach into the delay line; after that an odd output alone, then outputs two
 * at a time over coefficient pairs, each pair's two products added first
 * (t[0] alone first when N is odd). Multi-rate sums go one product at a time in
 * increasing k. inSamps and outSamps must not overlap.
 * Reports "Null buffer pointer" (dlyStPtr, tapStPtr, inSamps or outSamps null),
 * "Invalid array length" (numIters <= 0), then "Not filter mode" (a state not
 * loaded, i.e. a loaded flag other than 1; a multi-rate field out of its
 * bounds; or delayLen not the length that the tap state now asks for). */
VANTOREL_API void VANTOREL_CALL zelsbFirl(const FirTapState* tapStPtr, FirDelayState* dlyStPtr,
                                          const float* inSamps, float* outSamps, int32_t numIters);

/* ---- Up-sampling and down-sampling ------------------------------------------
 * Samples move as bit patterns, so -0.0 and NaN payloads pass unchanged. Both
 * report StatusBadArgument from the source unit "zelsampl", the first failed
 * check of: "Invalid src array length" (srcLen <= 0), "Null buffer pointer"
 * (src or dst null), "Null dstLen pointer", "Null phase pointer",
 * "Invalid factor value" (factor <= 0), "Invalid phase value" (*phase < 0),
 * "Invalid factor value" (*phase >= factor); a failed check leaves dst,
 * *dstLen and *phase unchanged. */

/* Zero insertion: writes srcLen*factor outputs, position *phase + k*factor
 * holding src[k] and every other position +0.0; *dstLen = srcLen*factor. The
 * phase is only read. dst may be src when that array has room for the whole
 * output; otherwise they must not overlap.
 * Also reports "Invalid factor value" when srcLen*factor exceeds INT32_MAX. */
VANTOREL_API void VANTOREL_CALL zelsUpSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen,
                                             int32_t factor, const int32_t* phase);

/* Decimation: writes src[p], src[p+factor], ... for the indices below srcLen
 * (p = *phase), that is ceil((srcLen - p) / factor) outputs, none when
 * p >= srcLen; *dstLen = their number. *phase becomes the offset of the next
 * sample to keep within the following block, so a signal down-sampled block by
 * block gives the samples of one call. dst may be src; otherwise they must not
 * overlap. */
VANTOREL_API void VANTOREL_CALL zelsDownSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen,
                                               int32_t factor, int32_t* phase);
/* ---- IIR filtering: low-level interface ----------------------------------
 * A tap state describes the coefficients, a delay state the filter's memory.
 * Both records and the arrays they point at belong to the caller; the
 * library fills the records and rewrites the arrays in place, and never
 * allocates or frees anything for them. One tap state may serve any number
 * of delay lines (one per channel, say).
 *
 * Set-ups and the block filter return nothing: they report through the error
 * context (source unit "zeliirl"), and success shows in the stored status. */

/* How the `taps` argument of a tap set-up is given. */
enum {
    IirTypeDirectAlt = 0, /* the coefficient array itself; acts exactly as IirTypeDirect */
    IirTypeDirect = 1,    /* the coefficient array itself */
    IirTypeHandOver = 2   /* the address of a float* variable holding the array: the tap state
                             takes the array's address and the variable is set to null */
};

/* The coefficient structure of a tap state. Kinds 1 and 3 are accepted and
 * filtered as direct form; values outside 0..3 mark an unusable tap state. */
enum { IirKindDirect = 0, IirKindBiquad = 2 };

/* The marker of an IirState that holds its two blocks. */
enum { IirStateMarker = 31725 };

typedef struct IirTapState {
    int32_t order;   /* direct form: the order N; biquad cascade: twice the section count */
    float* taps;     /* the normalised coefficients, in the caller's array */
    int32_t iirType; /* the set-up's iirType, stored unchanged and never read */
    int32_t kind;    /* IirKindDirect or IirKindBiquad */
} IirTapState;

typedef struct IirDelayState {
    /* The caller's `order` delay values: floats for real samples; for the
     * complex filter objects, ComplexFloat values (re and im interleaved). */
    float* delayLine;
} IirDelayState;

/* Sets up a direct-form filter of order `order` >= 0 in `tapStPtr`.
 * `taps` holds 2*order + 2 floats, b0..bN then a0..aN, for
 *   H(z) = (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N).
 * They are normalised in place by r = 1/a0 (double precision, each product
 * rounded once): positions 0..N become b0*r..bN*r, positions N+1..2N become
 * a1*r..aN*r, and position 2N+1 keeps aN. The tap state keeps the array's
 * address; the array must stay valid and unchanged while it is in use.
 * With IirTypeHandOver, `taps` is the address of a float* variable: the
 * array it holds is used and the variable is set to null.
 * Reports (StatusBadArgument, first failure only): "tapStPtr==0", "taps==0",
 * "order < 0", "iirType is out of range", "*((float**)taps)==0" (hand-over
 * variable null) -- all before touching anything -- then, after the tap
 * state's fields are stored, "taps[order+1] equals zero" when a0 is +-0 or
 * a NaN (the array is left as it was). */
VANTOREL_API void VANTOREL_CALL zelsIirlInit(int32_t iirType, float* taps, int32_t order,
                                             IirTapState* tapStPtr);

/* Sets up a cascade of `numQuads` >= 1 biquad sections in `tapStPtr`
 * (order = 2*numQuads). `taps` holds 6 floats per section, b0 b1 b2 a0 a1 a2,
 * the sections in order; the filter is the product of the sections'
 * (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2). Normalised in place:
 * position 0 holds the gain G = product of b0/a0 (kept in double across the
 * sections, rounded once), positions 4s+1..4s+4 hold a1/a0, a2/a0, b1/b0,
 * b2/b0 of section s; positions 4Q+1..6Q-1 keep stale values.
 * IirTypeHandOver works as for zelsIirlInit.
 * Reports: "tapStPtr==0", "taps==0", "numQuads <= 0", "iirType is out of
 * range", "*((float**)taps)==0", then "taps[?] equals zero" when a section's
 * b0, or then its a0, is +-0 or a NaN; the sections before it are already
 * rewritten and position 0 still holds the first b0: such a tap state must
 * not be used for filtering. */
VANTOREL_API void VANTOREL_CALL zelsIirlInitBq(int32_t iirType, float* taps, int32_t numQuads,
                                               IirTapState* tapStPtr);

/* Links the caller's delay line `dlyl` of tapStPtr->order floats into
 * `dlyStPtr` and clears those floats (nothing beyond them is written). With
 * order 0 a null `dlyl` is accepted. Checks come in two groups; every failed
 * check of a group is reported, then the function returns if the stored
 * status is negative (from this call or from any earlier report):
 *   "tapStPtr==0", "dlyStPtr==0";
 *   "structure *tapStPtr wasn't initialized" (taps null; again for a kind
 *   outside 0..3), "dlyl==0" (order > 0). */
VANTOREL_API void VANTOREL_CALL zelsIirlInitDlyl(const IirTapState* tapStPtr, float* dlyl,
                                                 IirDelayState* dlyStPtr);

/* Filters `numIters` floats from `inSamps` into `outSamps` and advances the
 * delay line, so that consecutive blocks filter one signal. Direct form II
 * with reversed signal flow (direct form) or a cascade of direct-form-II
 * sections behind the gain G (biquad), in double precision, each output and
 * delay value rounded once when stored. From order 2 on, and for biquads,
 * samples go two per step; block splits may change the last bits. The two
 * arrays must not overlap. numIters 0 touches nothing.
 * Checks in two groups, each group reported in full, then a status test as
 * for zelsIirlInitDlyl:
 *   "tapStPtr==0", "dlyStPtr==0", "inSamps==0", "outSamps==0";
 *   "structure *tapStPtr wasn't initialized" (taps null; again for a kind
 *   outside 0..3), "structure *dlyStPtr wasn't initialized" (order > 0 and
 *   no delay line), "numIters < 0".
 * A stopped call writes no sample and no delay value. */
VANTOREL_API void VANTOREL_CALL zelsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr,
                                          const float* inSamps, float* outSamps, int32_t numIters);

/* ---- IIR filtering: filter objects ----------------------------------------
 * An IirState owns a normalised copy of the caller's coefficients and its
 * delay line (two library blocks) from a successful set-up to zelIirFree.
 * The caller's coefficient array is only read. An object set up for complex
 * samples (zelcs...) must be run with zelcsbIir, one for real samples with
 * zelsbIir; this is not checked. Source unit "zeliirh". */

typedef struct IirState {
    IirTapState tapSt;   /* taps: the object's normalised coefficient copy */
    int32_t reserved;    /* neither read nor written */
    IirDelayState dlySt; /* delayLine: the object's delay line */
    int32_t marker;      /* IirStateMarker while set, 0 after zelIirFree */
} IirState;

/* Set-up of a filter object: direct form (2*order + 2 coefficients, layout
 * of zelsIirlInit) or biquad cascade (6*numQuads, layout of zelsIirlInitBq),
 * for real samples (zels...) or complex samples with real coefficients
 * (zelcs...). Before the first set-up the record needs only a `marker`
 * other than IirStateMarker. The delay line starts cleared.
 * Reports, first failure only, leaving the record unchanged:
 *   "statePtr==0", "tapVals==0", "order < 0" / "numQuads <= 0",
 *   "iirType is out of range" (only 0 and 1 are accepted),
 *   "IIR filter state structure is already initialized! Use zelIirFree to free it";
 * StatusNoMemory "insufficiency of memory for IIR filter state" when a block
 * cannot be had (also when its size does not fit in 32 bits), nothing held;
 * a zero or NaN leading coefficient is reported by zelsIirlInit or
 * zelsIirlInitBq and then passed on as StatusBacktrace: both blocks are
 * released and `marker` is 0. The same Backtrace follows whenever the stored
 * status is not StatusOk after the tap set-up, even from an earlier report. */
VANTOREL_API void VANTOREL_CALL zelsIirInit(int32_t iirType, const float* tapVals, int32_t order,
                                            IirState* statePtr);
VANTOREL_API void VANTOREL_CALL zelsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                              IirState* statePtr);
VANTOREL_API void VANTOREL_CALL zelcsIirInit(int32_t iirType, const float* tapVals, int32_t order,
                                             IirState* statePtr);
VANTOREL_API void VANTOREL_CALL zelcsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                               IirState* statePtr);

/* Filters `numIters` samples through the object (zelsbIir: floats,
 * zelcsbIir: ComplexFloat, the real and imaginary parts filtered apart with
 * the same coefficients), advancing its delay line; the arrays must not
 * overlap. Returns StatusOk, or the result of its own report:
 * "statePtr==0", "IIR filter wasn't initialized" (StatusBadArgument), or
 * StatusBacktrace after the kernel's own report ("inSamps==0",
 * "outSamps==0", "numIters < 0" under "zelsbIirl" or "zelcsbIirl") or
 * whenever the stored status is not StatusOk afterwards. */
VANTOREL_API int32_t VANTOREL_CALL zelsbIir(IirState* statePtr, const float* inSamps, float* outSamps,
                                            int32_t numIters);
VANTOREL_API int32_t VANTOREL_CALL zelcsbIir(IirState* statePtr, const ComplexFloat* inSamps,
                                             ComplexFloat* outSamps, int32_t numIters);

/* Releases the object's two blocks and sets `marker` to 0; the other fields
 * keep their values. Returns StatusOk, or the result of the report
 * "statePtr==0" or "IIR filter wasn't initialized". */
VANTOREL_API int32_t VANTOREL_CALL zelIirFree(IirState* statePtr);
/* ---- Square root and natural logarithm ------------------------------------
 * Fast kernels: most elements share one division with their neighbours, so a
 * result may depend on where its element sits in the vector (see each function). */

/* vec[i] = sqrt(vec[i]) for i < len, in place.
 * The first 3 * (len / 3) elements go in groups of three through an
 * approximation with one division per group: for positive normal elements the
 * result is within one unit in the last place of the correctly rounded root
 * (6.0 gives 2.44948959, one below 2.44948983). A group element is read as
 * the magnitude of its pattern with an implicit leading one (F the fraction
 * field): +0.0 gives +0.0, but -0.0 and subnormals are read as
 * (1 + F / 2^23) * 2^-127 (-0.0 gives 2^-63.5), +inf as 2^128 (giving 2^64)
 * and a NaN gives a finite value.
 * The last len % 3 elements are taken alone: the correctly rounded root, with
 * +0.0, +inf and NaN (quieted) kept; an element with its sign bit set is left
 * unchanged.
 * Reports "len<=0", then "vec==0" (nothing touched); after the whole vector
 * has been processed, "Element of input vector is negative" when any element
 * had its sign bit set (-0.0 and negative NaNs included). */
VANTOREL_API void VANTOREL_CALL zelsbSqrt1(float* vec, int32_t len);

/* dst[i] = ln(src[i]) for i < len. src and dst may be the same array.
 * Elements go in pairs (0 and 1, 2 and 3, ...) through an approximation with
 * one division per pair, within one unit in the last place of the correctly
 * rounded logarithm (most often equal to it). In a pair an element with its
 * sign bit set (-0.0 and negative NaNs included) gives 0xFFC00000 and +0.0
 * gives -inf (0xFF800000); +inf gives 709.78271484375 (1024 ln 2) and a
 * positive NaN a finite value.
 * When len is odd the last element is taken alone: the logarithm rounded once
 * from double; +-0.0 give -inf, negative values and -inf 0xFFC00000, +inf
 * stays +inf and a NaN stays a NaN (quieted).
 * For the duration of the call the thread computes in double precision with
 * rounding to nearest and every floating-point exception masked; the caller's
 * floating-point control and status (SSE MXCSR and the x87 environment) are
 * restored before every return, a failed check included.
 * Reports "len<=0", then "src==0", then "dst==0" (nothing touched); never
 * reports on values. */
VANTOREL_API void VANTOREL_CALL zelsbLn2(const float* src, float* dst, int32_t len);

/* ---- Complex polar conversion ---------------------------------------------
 * Element by element with sqrt, atan2, sin and cos in double, each result
 * rounded once to float. Output arrays must not overlap input arrays. */

/* mag[i] = |src[i]|, phase[i] = arg(src[i]) in radians, for i < length.
 * With an imaginary part other than +-0 and NaN: mag = sqrt(im^2 + re^2) with
 * the squares and the sum in double (no overflow for any finite input), phase
 * = atan2(im, re); a NaN real part makes both a NaN. With an imaginary part of
 * +-0 or NaN: a real part of +-0 or NaN gives (+0.0, +0.0), a negative one
 * (-re, pi) and a positive one (re, +0.0). pi is the float nearest to it,
 * 3.14159274 (0x40490FDB), so phases lie in [-3.14159274, 3.14159274].
 * Reports "length<=0", then "src==0", "mag==0", "phase==0" (nothing written). */
VANTOREL_API void VANTOREL_CALL zelcbCartToPolar(const ComplexFloat* src, float* mag, float* phase,
                                                 int32_t length);

/* dst[i] = (cos(phase[i]) * mag[i], sin(phase[i]) * mag[i]) for i < length, each
 * product of the double cosine or sine and the magnitude rounded once to float.
 * (2, float nearest pi/2) gives (-8.7422777e-08, 2). The accuracy for phases
 * far outside [-pi, pi] is that of the C library's sin and cos.
 * Reports "length<=0", then "mag==0", "phase==0", "dst==0" (nothing written). */
VANTOREL_API void VANTOREL_CALL zelcbPolarToCart(const float* mag, const float* phase, ComplexFloat* dst,
                                                 int32_t length);
/* ---- Real and CCS transforms ---------------------------------------------
 * A real signal of N = 2^order floats and its spectrum in the CCS layout: the bins
 * k = 0..N/2 of the conjugate-symmetric spectrum, Re X[k] at float 2k and Im X[k] at
 * float 2k + 1, N + 2 floats in all (2 for order 0); the other bins are
 * X[N - k] = conj(X[k]). Im X[0] and Im X[N/2] are written as 0 and never read.
 *
 * Tables for each order are built on first use and cached process-wide (no lock:
 * callers serialise their calls); FftFreeTables releases them again. */

/* Flags of zelsRealFft and zelsCcsFft; bits not listed are ignored. A transform needs
 * exactly one of FftForward and FftInverse. */
enum {
    FftForward = 1,    /* exponent -2 pi i nk/N, no scaling */
    FftInverse = 2,    /* exponent +2 pi i nk/N, result multiplied by 1/N */
    FftInitOnly = 4,   /* build and cache the tables of the order; samps is not used */
    FftFreeTables = 8, /* release the tables of the order; nothing is checked */
    FftNoScale = 16    /* with FftInverse: leave out the 1/N */
};

/* In place, samps holding N + 2 floats: the signal x[0..N-1] becomes its spectrum
 * X[k] = sum x[n] e^(-2 pi i nk/N) (FftForward) or (1/N) sum x[n] e^(+2 pi i nk/N)
 * (FftInverse), k = 0..N/2, in the CCS layout. Floats N and N + 1 are output only.
 * With FftFreeTables (checked first) the tables of the order are released and the call
 * returns; the merge table of zelsCcsFft stays. Otherwise the reports, in order:
 *   "order<0", "order>31" (StatusBadArgument);
 *   "No working Twd memory" (StatusNoMemory) when the tables of an order >= 2 cannot
 *     be built even after releasing every cached table; the cache is then empty;
 *   FftInitOnly set: the call returns here with its tables cached;
 *   "samps==0", "(flags & 1) && (flags & 2)", "(flags & 1)==0 && (flags & 2)==0"
 *     (StatusBadArgument; the tables of the order stay cached).
 * After a report samps is untouched. Orders up to 29 run as memory allows; the tables
 * of orders 30 and 31 exceed 32-bit sizes and always give "No working Twd memory". */
VANTOREL_API void VANTOREL_CALL zelsRealFft(float* samps, int32_t order, int32_t flags);

/* In place, samps holding N + 2 floats: the CCS spectrum X in floats 0..N+1 becomes the
 * real signal x[n] = sum X[k] e^(-2 pi i nk/N) (FftForward) or
 * (1/N) sum X[k] e^(+2 pi i nk/N) (FftInverse), n = 0..N-1, in floats 0..N-1, the sums
 * over k = 0..N-1 with X completed by conjugate symmetry. Floats 1 and N + 1 are not
 * read; floats N and N + 1 are left unchanged. Flags, reports and tables as
 * zelsRealFft, with the merge table in place of the split table. */
VANTOREL_API void VANTOREL_CALL zelsCcsFft(float* samps, int32_t order, int32_t flags);

#ifdef __cplusplus
}
#endif

#endif /* VANTOREL_H */
