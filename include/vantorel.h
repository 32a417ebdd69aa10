/* vantorel: signal processing on blocks of 32-bit float samples.
 * The public C interface: exported functions, caller-owned records, constants and status codes. */
#ifndef VANTOREL_H
#define VANTOREL_H

/** @file vantorel.h
 * @brief The public C interface of vantorel: 27 exported functions, the caller-owned
 * records, the flag and type constants and the status codes.
 *
 * Every function runs on the caller's thread and works only on the buffers and records it
 * is given. It checks its arguments first, in the order its documentation lists, and
 * reports a failed check through the process-wide error context (see @ref errors_page): while
 * the error mode is 0, which it is at load and no exported function changes, the report
 * ends the host process with exit code 1. The failure lists below give, for each
 * function, the condition, the status and the exact message of every report it can make,
 * in the order in which the checks are made.
 *
 * Lengths and counts are 32-bit signed element counts; "floats" are IEEE single-precision
 * values. Buffers are never allocated, kept or freed by the library unless a function
 * says so.
 *
 * @par Floating-point environment
 * Every function but zelsbLn2 computes under the calling thread's SSE control (MXCSR): the
 * documented bits hold in the default environment (round to nearest, no flush-to-zero, no
 * denormals-are-zero), and a host that selects another rounding mode, FTZ or DAZ changes
 * the results of every function but zelsbLn2 (round toward zero gives 2.44948959 for a lone
 * zelsbSqrt1 of 6.0; DAZ makes the root of the subnormal 0x00000003 +0.0). Every function
 * leaves the MXCSR control bits, the x87 control word and the x87 status word (condition
 * codes aside) as it found them; only the MXCSR exception flags may gain bits. A host that
 * unmasks x87 exceptions meets no fault caused by the library.
 *
 * @par Threads
 * The library keeps three things for the whole process: the error context (written only
 * when a call fails), the FFT table cache and the kernel choice (a word written atomically,
 * always with the same value). These calls may run at the same time on different threads,
 * provided none of them fails:
 * - the vector, polar, up- and down-sampling functions, on buffers that no other running
 *   call writes;
 * - FIR set-ups and zelsbFirl, IIR set-ups and zelsbIirl, and the filter objects (set-up,
 *   filtering, zelIirFree), each on records, delay lines and buffers of its own (a tap
 *   state that is only read may be shared);
 * - zelsRealFft and zelsCcsFft transforms of orders whose tables already exist, made
 *   beforehand with FftInitOnly (or an earlier transform) of the same function, each on
 *   its own samps.
 *
 * The host serialises against every other call: the creation of FFT tables (a transform or
 * FftInitOnly of an order without tables), FftFreeTables, and any call that may fail (its
 * report writes the shared error context). */

#include <stdint.h>

/** @def VANTOREL_VERSION_MAJOR
 * Version of this interface, major part: it changes only when a program built against an
 * earlier header might no longer link or run, and it is the shared object's SONAME suffix. */
/** @def VANTOREL_VERSION_MINOR
 * Version, minor part: additions that keep every earlier program working. */
/** @def VANTOREL_VERSION_PATCH
 * Version, patch part: corrections that change no interface. */
#define VANTOREL_VERSION_MAJOR 1
#define VANTOREL_VERSION_MINOR 0
#define VANTOREL_VERSION_PATCH 0

/** @def VANTOREL_CALL
 * The calling convention of every exported function: `__cdecl` with undecorated names on
 * Windows, the platform's C convention elsewhere. */
/** @def VANTOREL_API
 * Marks the 27 exported functions; the shared object makes only them visible. */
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

/** @defgroup status Status codes and common types
 * @brief The status codes carried by every report, and the complex sample type.
 * @{ */

/** Status codes: 0 is success, failures are negative. Each code has a fixed text (given
 * here); every other value reads "Unknown error or status code". The library reports only
 * StatusBadArgument, StatusNoMemory and StatusBacktrace. */
enum ZelStatusCode {
    StatusOk = 0,             /**< "No Error" */
    StatusBacktrace = -1,     /**< "Backtrace": passes on a failure that a called function has
                                   already reported; its message is null */
    StatusInternal = -3,      /**< "Internal error (bad state)"; not reported */
    StatusNoMemory = -4,      /**< "Out of memory": a library memory block could not be had */
    StatusBadArgument = -5,   /**< "Bad argument": a failed argument or state check */
    StatusUnsupported = -6,   /**< "Unsupported function"; not reported */
    StatusNoConvergence = -7, /**< "Iteration convergence failed"; not reported */
    StatusAutotrace = -8,     /**< "Autotrace call"; not reported */
    StatusNullPointer = -10,  /**< "Null pointer"; not reported */
    StatusBadPointer = -12,   /**< "Bad pointer"; not reported */
    StatusBadStructure = -13, /**< "Bad data structure"; not reported */
    StatusBadLength = -14     /**< "Bad vector length"; not reported */
};

/** A complex sample: two floats, real part first. Complex vectors are arrays of it, so a
 * vector of n values is also an array of 2n floats, real and imaginary parts interleaved. */
typedef struct ComplexFloat {
    float re; /**< real part */
    float im; /**< imaginary part */
} ComplexFloat;

/** @} */

/** @defgroup vector Vector operations
 * @brief Elementwise operations on float vectors, square root and logarithm, and complex
 * polar conversion. See @ref vector_page.
 * @{ */

/* ---- Elementwise vector operations --------------------------------------- */

/** Relational codes of zelsbThresh1: 0 is "less", every other value "greater". */
enum ZelRelOp {
    RelOpLess = 0,   /**< replace the elements below the level */
    RelOpGreater = 1 /**< replace the elements above the level (so does every value other than 0) */
};

/** Absolute value in place. vec[i] = |vec[i]| for i < len, by clearing the sign bit of each
 * pattern, so NaN payloads are kept, -0.0 becomes +0.0 and -inf becomes +inf.
 * @param[in,out] vec  len floats
 * @param[in]     len  number of elements
 * @par Failures (StatusBadArgument, function "zelsbAbs1", unit "zelvec"), in order
 * 1. len <= 0: "len<=0" (also when vec is null)
 * 2. vec null: "vec==0"
 *
 * After a failure no element is touched. */
VANTOREL_API void VANTOREL_CALL zelsbAbs1(float* vec, int32_t len);

/** One-sided threshold in place. Every element that lies below `level` (relOp RelOpLess) or
 * above it (any other relOp) becomes `level`. Elements equal to the level and elements on
 * the other side stay as they are.
 *
 * Elements and level are compared as sign-and-magnitude bit patterns, not as numbers:
 * -0.0 lies below +0.0, negative NaNs below -inf and positive NaNs above +inf; for ordinary
 * numbers this is the numeric order. The values written are bit copies of `level`.
 * @param[in,out] vec    len floats
 * @param[in]     len    number of elements
 * @param[in]     level  the threshold; every pattern has a meaning
 * @param[in]     relOp  RelOpLess (0), or any other value for "greater"
 * @par Failures (StatusBadArgument, function "zelsbThresh1", unit "zelvec"), in order
 * 1. len <= 0: "len<=0"
 * 2. vec null: "vec==0"
 *
 * After a failure no element is touched. */
VANTOREL_API void VANTOREL_CALL zelsbThresh1(float* vec, int32_t len, float level, int32_t relOp);

/** Multiplication by a scalar in place. dst[i] = val * dst[i] for i < n, one
 * single-precision product per element under the caller's rounding mode, with the IEEE
 * results for infinities, NaNs, zeros and subnormals.
 * @param[in]     val  the factor
 * @param[in,out] dst  n floats
 * @param[in]     n    number of elements
 * @par Failures (StatusBadArgument, function "zelsbMpy1", unit "zelarith"), in order
 * 1. n <= 0: "n<=0"
 * 2. dst null: "dst==0"
 *
 * After a failure no element is touched. */
VANTOREL_API void VANTOREL_CALL zelsbMpy1(float val, float* dst, int32_t n);

/** @} */

/** @defgroup fir FIR filtering, low level
 * @brief Caller-owned tap and delay-line states, single-rate and multi-rate block
 * filtering. See @ref fir_page.
 * @{ */

/* ---- FIR filtering, low level ---------------------------------------------
 * The caller owns both records and the arrays they point to; the library only
 * fills the records and loads the arrays, and allocates nothing. Calling order:
 * zelsFirlInit, zelsFirlInitDlyl, zelsFirlSetDlyl, then any number of
 * zelsbFirl blocks; zelsFirlSetTaps and zelsFirlSetDlyl may be called again
 * between blocks. All five report StatusBadArgument under their own name from
 * the source unit "zelfirl"; a failed check changes neither record nor array. */

/** An FIR filter's coefficients and rate fields, owned by the caller.
 *
 * The coefficients t[0..tapsLen-1] weigh the input samples: t[k] the one that is k steps
 * old. zelsFirlInit sets the single-rate values (upFactor 1, upPhase 0, downFactor 1,
 * downPhase 0, multiRate 0); a caller that wants multi-rate filtering stores its own
 * values after zelsFirlInit and before zelsFirlInitDlyl, with upFactor >= 1,
 * 0 <= upPhase < upFactor, downFactor >= 1 and 0 <= downPhase < downFactor. */
typedef struct FirTapState {
    float* taps;        /**< the caller's array given to zelsFirlInit; loads write into it */
    int32_t tapsLen;    /**< N >= 1, the number of coefficients */
    int32_t upFactor;   /**< U, interpolation factor of the multi-rate mode */
    int32_t upPhase;    /**< position of the first input on the U-times finer grid */
    int32_t downFactor; /**< D, decimation factor of the multi-rate mode */
    int32_t downPhase;  /**< position of the first output on the finer grid */
    int32_t multiRate;  /**< 0: single-rate, rate fields ignored; otherwise multi-rate */
    int32_t tapsLoaded; /**< 1 once coefficients are loaded; zelsbFirl wants exactly 1 */
    int32_t reserved;   /**< set to 0 by zelsFirlInit, read by nothing */
} FirTapState;

/** An FIR filter's memory of past inputs, owned by the caller, newest first: delayLine[0] is
 * the most recent input, delayLine[m] the one m steps older. In single-rate mode the last
 * element is a working slot whose value never reaches an output; after a block it holds the
 * N-th most recent input. In multi-rate mode every element is history. */
typedef struct FirDelayState {
    float* delayLine;    /**< the caller's array given to zelsFirlInitDlyl */
    int32_t delayLen;    /**< tapsLen, or ceil(tapsLen / upFactor) in multi-rate mode */
    int32_t delayLoaded; /**< 0 after set-up, 1 once loaded; zelsbFirl wants exactly 1 */
} FirDelayState;

/** Sets up a tap state for single-rate filtering. The tapsLen coefficients in `taps` stay
 * where they are: the array becomes the state's own (nothing is copied; later loads write
 * into it) and must stay valid while the state is used. Afterwards upFactor = 1, upPhase = 0,
 * downFactor = 1, downPhase = 0, multiRate = 0, tapsLoaded = 1 and reserved = 0.
 * @param[in]  taps      tapsLen coefficients, t[0] first
 * @param[in]  tapsLen   number of coefficients
 * @param[out] tapStPtr  the record to set up
 * @par Failures (StatusBadArgument, function "zelsFirlInit", unit "zelfirl"), in order
 * 1. taps or tapStPtr null: "Null buffer pointer"
 * 2. tapsLen <= 0: "Invalid array length"
 *
 * After a failure the record is unchanged. */
VANTOREL_API void VANTOREL_CALL zelsFirlInit(float* taps, int32_t tapsLen, FirTapState* tapStPtr);

/** Loads new coefficients into a tap state. tapsLen floats copied from `taps` as bit
 * patterns, in order (nothing is copied when taps is the state's array), or +0.0 everywhere
 * when taps is null; then tapsLoaded = 1. The state keeps pointing at its own array.
 * May be called between blocks; the delay line is not touched.
 * @param[in]     taps      tapsLen floats, the state's own array, or null; must not overlap
 *                          the state's array unless it is that array
 * @param[in,out] tapStPtr  a tap state set up by zelsFirlInit
 * @par Failures (StatusBadArgument, function "zelsFirlSetTaps", unit "zelfirl")
 * 1. tapStPtr null: "Null buffer pointer" */
VANTOREL_API void VANTOREL_CALL zelsFirlSetTaps(const float* taps, FirTapState* tapStPtr);

/** Sets up a delay state on the caller's array `dlyl`. The array holds delayLen floats:
 * tapsLen in single-rate mode and ceil(tapsLen / upFactor) in multi-rate mode. The array
 * is not touched; delayLoaded = 0, so the delay line must be loaded with zelsFirlSetDlyl
 * before filtering. Set it up again whenever the tap state's length or rate fields change.
 * @param[in]  tapStPtr  the tap state the delay line belongs to (read only)
 * @param[in]  dlyl      the caller's array of delayLen floats; it becomes the state's array
 *                       and must stay valid while the state is used
 * @param[out] dlyStPtr  the record to set up
 * @par Failures (StatusBadArgument, function "zelsFirlInitDlyl", unit "zelfirl"), in order
 * 1. dlyl, dlyStPtr or tapStPtr null: "Null buffer pointer"
 * 2. multiRate not 0 and a rate field out of its bounds (upFactor or downFactor below 1,
 *    a phase negative or not below its factor): "Not filter mode"
 *
 * After a failure the record is unchanged. */
VANTOREL_API void VANTOREL_CALL zelsFirlInitDlyl(const FirTapState* tapStPtr, float* dlyl,
                                                 FirDelayState* dlyStPtr);

/** Loads a delay line from past inputs. `history` holds them oldest first; its n values go in
 * reversed, the last history value into delayLine[0], as bit patterns (n = delayLen - 1 in
 * single-rate mode, delayLen in multi-rate mode; the elements behind the first n are not
 * touched). A null history zeroes all delayLen elements, the working slot included. When
 * history is the delay line itself, its first n elements are reversed in place, unless
 * the state is already loaded, in which case nothing changes. Then delayLoaded = 1.
 * @param[in]     tapStPtr  the tap state the delay state was set up with (read only)
 * @param[in]     history   n past inputs, oldest first; null; or the delay line itself.
 *                          Otherwise it must not overlap the delay line.
 * @param[in,out] dlyStPtr  a delay state set up by zelsFirlInitDlyl
 * @par Failures (StatusBadArgument, function "zelsFirlSetDlyl", unit "zelfirl")
 * 1. dlyStPtr or tapStPtr null: "Null buffer pointer" */
VANTOREL_API void VANTOREL_CALL zelsFirlSetDlyl(const FirTapState* tapStPtr, const float* history,
                                                FirDelayState* dlyStPtr);

/** Filters one block of samples. The delay line is left holding the newest inputs, so that
 * consecutive blocks continue one signal.
 *
 * Single-rate (multiRate 0): numIters inputs give numIters outputs,
 * y[n] = sum over k < N of t[k] * x[n-k], the inputs from before the block taken from the
 * delay line.
 *
 * Multi-rate (U = upFactor, D = downFactor): numIters * D inputs give numIters * U outputs.
 * Input q sits at point upPhase + q*U of a U-times finer grid, output i at point
 * g = downPhase + i*D; with q the newest input at or before g and u its distance from g,
 * y = sum over k (while u + k*U < N) of t[u + k*U] * x[q-k], or +0.0 when u >= N. That is
 * zero insertion, filtering at the fine rate and keeping every D-th output, without the
 * products of the inserted zeros. Every call covers whole periods, so blocks line up.
 *
 * Products and sums are formed in double and rounded once to float per output.
 * Single-rate sums go one product at a time in increasing k while outputs reach into the
 * delay line; after that an odd output alone, then outputs two at a time over coefficient
 * pairs, each pair's two products added first (t[0] alone first when N is odd). Multi-rate
 * sums go one product at a time in increasing k. Each product is taken as tap times sample
 * and each sum as running sum plus term (a pair: first product plus second), so where two
 * NaNs meet the first one's payload is kept: one result per input on every CPU and build.
 * @param[in]     tapStPtr  a loaded tap state (read only)
 * @param[in,out] dlyStPtr  a loaded delay state set up from the tap state as it now is;
 *                          its delay line is read and rewritten
 * @param[in]     inSamps   numIters floats (single-rate) or numIters * downFactor
 *                          (multi-rate)
 * @param[out]    outSamps  numIters floats (single-rate) or numIters * upFactor
 *                          (multi-rate); must not overlap inSamps
 * @param[in]     numIters  block length in samples (single-rate) or in periods (multi-rate)
 * @par Failures (StatusBadArgument, function "zelsbFirl", unit "zelfirl"), in order
 * 1. dlyStPtr, tapStPtr, inSamps or outSamps null: "Null buffer pointer"
 * 2. numIters <= 0: "Invalid array length"
 * 3. delayLoaded or tapsLoaded other than 1: "Not filter mode"
 * 4. multiRate not 0 and a rate field out of its bounds: "Not filter mode"
 * 5. delayLen not the length that the tap state now asks for: "Not filter mode"
 *
 * After a failure no output is written and the delay line is unchanged. */
VANTOREL_API void VANTOREL_CALL zelsbFirl(const FirTapState* tapStPtr, FirDelayState* dlyStPtr,
                                          const float* inSamps, float* outSamps, int32_t numIters);

/** @} */

/** @defgroup multirate Up-sampling and down-sampling
 * @brief Rate change by an integer factor without filtering, with a phase carried between
 * blocks. See @ref multirate_page.
 * @{ */

/* ---- Up-sampling and down-sampling ------------------------------------------
 * Samples move as bit patterns, so -0.0 and NaN payloads pass unchanged. Both
 * report StatusBadArgument from the source unit "zelsampl", the first failed
 * check of: "Invalid src array length" (srcLen <= 0), "Null buffer pointer"
 * (src or dst null), "Null dstLen pointer", "Null phase pointer",
 * "Invalid factor value" (factor <= 0), "Invalid phase value" (*phase < 0),
 * "Invalid factor value" (*phase >= factor); a failed check leaves dst,
 * *dstLen and *phase unchanged. */

/** Up-sampling by zero insertion. Writes srcLen * factor outputs, position
 * *phase + k * factor holding src[k] and every other position +0.0, and sets
 * *dstLen = srcLen * factor. Samples move as bit patterns, so -0.0 and NaN payloads pass
 * unchanged. The phase is only read.
 * @param[in]  src     srcLen floats
 * @param[in]  srcLen  number of input samples
 * @param[out] dst     room for srcLen * factor floats; may be src when that array has room
 *                     for the whole output, otherwise it must not overlap src
 * @param[out] dstLen  receives the number of outputs
 * @param[in]  factor  the up-sampling factor, at least 1
 * @param[in]  phase   where each input lands within its group of factor outputs,
 *                     0 <= *phase < factor
 * @par Failures (StatusBadArgument, function "zelsUpSample", unit "zelsampl"), in order
 * 1. srcLen <= 0: "Invalid src array length"
 * 2. src or dst null: "Null buffer pointer"
 * 3. dstLen null: "Null dstLen pointer"
 * 4. phase null: "Null phase pointer"
 * 5. factor <= 0: "Invalid factor value"
 * 6. *phase < 0: "Invalid phase value"
 * 7. *phase >= factor: "Invalid factor value"
 * 8. srcLen * factor above INT32_MAX: "Invalid factor value"
 *
 * After a failure dst and *dstLen are unchanged. */
VANTOREL_API void VANTOREL_CALL zelsUpSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen,
                                             int32_t factor, const int32_t* phase);

/** Down-sampling by decimation. Writes src[p], src[p + factor], ... for the indices below
 * srcLen (p = *phase), that is ceil((srcLen - p) / factor) outputs, none when p >= srcLen,
 * and sets *dstLen to their number. Samples move as bit patterns.
 *
 * With factor 2 or more, *phase becomes the offset of the next sample to keep within the
 * following block, so a signal down-sampled block by block gives the samples of one call;
 * with factor 1 the block is copied and the phase is left as it is.
 * @param[in]     src     srcLen floats
 * @param[in]     srcLen  number of input samples
 * @param[out]    dst     room for the outputs; may be src, otherwise it must not overlap src
 * @param[out]    dstLen  receives the number of outputs
 * @param[in]     factor  the down-sampling factor, at least 1
 * @param[in,out] phase   the index of the first sample to keep, 0 <= *phase < factor;
 *                        updated for the next block
 * @par Failures (StatusBadArgument, function "zelsDownSample", unit "zelsampl"), in order
 * 1. srcLen <= 0: "Invalid src array length"
 * 2. src or dst null: "Null buffer pointer"
 * 3. dstLen null: "Null dstLen pointer"
 * 4. phase null: "Null phase pointer"
 * 5. factor <= 0: "Invalid factor value"
 * 6. *phase < 0: "Invalid phase value"
 * 7. *phase >= factor: "Invalid factor value"
 *
 * After a failure dst, *dstLen and *phase are unchanged. */
VANTOREL_API void VANTOREL_CALL zelsDownSample(const float* src, int32_t srcLen, float* dst, int32_t* dstLen,
                                               int32_t factor, int32_t* phase);
/** @} */

/** @defgroup iirl IIR filtering, low level
 * @brief Caller-owned tap states and delay lines, direct form and biquad cascades, and the
 * real-sample block kernel. See @ref iir_page.
 * @{ */

/* ---- IIR filtering: low-level interface ----------------------------------
 * A tap state describes the coefficients, a delay state the filter's memory.
 * Both records and the arrays they point at belong to the caller; the
 * library fills the records and rewrites the arrays in place, and never
 * allocates or frees anything for them. One tap state may serve any number
 * of delay lines (one per channel, say).
 *
 * Set-ups and the block filter return nothing: they report through the error
 * context (source unit "zeliirl"). */

/** How the `taps` argument of a tap set-up is given (`iirType`). */
enum ZelIirType {
    IirTypeDirectAlt = 0, /**< the coefficient array itself; acts exactly as IirTypeDirect */
    IirTypeDirect = 1,    /**< the coefficient array itself */
    IirTypeHandOver = 2   /**< the address of a float* variable holding the array: the tap state
                             takes the array's address and the variable is set to null.
                             Refused by the filter objects. */
};

/** The coefficient structure of a tap state (IirTapState::kind). Kinds 1 and 3 are accepted
 * and filtered as direct form; values outside 0..3 mark an unusable tap state. */
enum ZelIirKind {
    IirKindDirect = 0, /**< direct form, set by zelsIirlInit */
    IirKindBiquad = 2  /**< biquad cascade, set by zelsIirlInitBq */
};

/** The marker of an IirState that holds its two blocks. */
enum ZelIirMarker {
    IirStateMarker = 31725 /**< IirState::marker of a set-up filter object (hexadecimal 7BED) */
};

/** An IIR filter's normalised coefficients, owned by the caller and filled by zelsIirlInit
 * or zelsIirlInitBq. The kernels only read it, so one tap state can serve any number of
 * delay lines. */
typedef struct IirTapState {
    int32_t order;   /**< direct form: the order N; biquad cascade: twice the section count.
                          Also the number of delay values the filter needs. */
    float* taps;     /**< the normalised coefficients, in the caller's array */
    int32_t iirType; /**< the set-up's iirType, stored unchanged and never read */
    int32_t kind;    /**< IirKindDirect or IirKindBiquad */
} IirTapState;

/** An IIR filter's memory, owned by the caller: a pointer to its delay values. */
typedef struct IirDelayState {
    /** The caller's `order` delay values: floats for real samples; for the complex filter
     * objects, ComplexFloat values (re and im interleaved). Direct form: z[0..N-1];
     * biquad cascade: w1 then w2 of each section. */
    float* delayLine;
} IirDelayState;

/** Sets up a direct-form filter of order `order` >= 0.
 *
 * `taps` holds 2*order + 2 floats, b0..bN then a0..aN, for
 * H(z) = (b0 + b1 z^-1 + ... + bN z^-N) / (a0 + a1 z^-1 + ... + aN z^-N).
 * They are normalised in place by r = 1/a0 (double precision, each product rounded once):
 * positions 0..N become b0*r..bN*r, positions N+1..2N become a1*r..aN*r, and position
 * 2N+1 keeps aN. The tap state keeps the array's address; the array must stay valid and
 * unchanged while it is in use.
 * @param[in]     iirType   IirTypeDirect, IirTypeDirectAlt or IirTypeHandOver
 * @param[in,out] taps      the 2*order + 2 coefficients, read and rewritten; with
 *                          IirTypeHandOver the address of a float* variable that holds
 *                          them, which is set to null
 * @param[in]     order     the filter order N
 * @param[out]    tapStPtr  the record to fill
 * @par Failures (StatusBadArgument, function "zelsIirlInit", unit "zeliirl"), first only
 * 1. tapStPtr null: "tapStPtr==0"
 * 2. taps null: "taps==0"
 * 3. order < 0: "order < 0"
 * 4. iirType not 0, 1 or 2: "iirType is out of range"
 * 5. IirTypeHandOver and the variable holds null: "*((float**)taps)==0"
 * 6. a0 is +0, -0 or a NaN: "taps[order+1] equals zero"
 *
 * Checks 1 to 5 touch nothing. Check 6 comes after the tap state's fields are stored (and a
 * hand-over variable set to null); the array is left as it was, and the tap state must not
 * be used for filtering. */
VANTOREL_API void VANTOREL_CALL zelsIirlInit(int32_t iirType, float* taps, int32_t order,
                                             IirTapState* tapStPtr);

/** Sets up a cascade of `numQuads` >= 1 biquad sections (order = 2 * numQuads).
 *
 * `taps` holds 6 floats per section, b0 b1 b2 a0 a1 a2, the sections in order; the filter
 * is the product of the sections' (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
 * Normalised in place: position 0 holds the gain G = product of b0/a0 (kept in double
 * across the sections, rounded once), positions 4s+1..4s+4 hold a1/a0, a2/a0, b1/b0,
 * b2/b0 of section s; positions 4Q+1..6Q-1 keep stale values. Since b1 and b2 are divided
 * by b0, every section's b0 must be nonzero.
 * @param[in]     iirType   IirTypeDirect, IirTypeDirectAlt or IirTypeHandOver (as for
 *                          zelsIirlInit)
 * @param[in,out] taps      the 6 * numQuads coefficients, read and rewritten, or the
 *                          hand-over variable's address
 * @param[in]     numQuads  the number of sections
 * @param[out]    tapStPtr  the record to fill
 * @par Failures (StatusBadArgument, function "zelsIirlInitBq", unit "zeliirl"), first only
 * 1. tapStPtr null: "tapStPtr==0"
 * 2. taps null: "taps==0"
 * 3. numQuads <= 0: "numQuads <= 0"
 * 4. iirType not 0, 1 or 2: "iirType is out of range"
 * 5. IirTypeHandOver and the variable holds null: "*((float**)taps)==0"
 * 6. numQuads > INT32_MAX / 2, whose order would not fit in 32 bits: "numQuads is out of range"
 * 7. a section's b0, or then its a0, is +0, -0 or a NaN: "taps[?] equals zero"
 *
 * Checks 1 to 6 touch nothing. At check 7 the sections before the failing one are already
 * rewritten and position 0 still holds the first b0: such a tap state must not be used for
 * filtering. */
VANTOREL_API void VANTOREL_CALL zelsIirlInitBq(int32_t iirType, float* taps, int32_t numQuads,
                                               IirTapState* tapStPtr);

/** Sets up a delay state on the caller's delay line. The tapStPtr->order floats of `dlyl` are
 * linked into the delay state and cleared (nothing beyond them is written). With order 0 a null `dlyl` is
 * accepted and stored. Several delay states may be set up against one tap state.
 * @param[in]  tapStPtr  a tap state set up by zelsIirlInit or zelsIirlInitBq (read only)
 * @param[in]  dlyl      the caller's array of order floats; it must stay valid while the
 *                       delay state is used
 * @param[out] dlyStPtr  the record to fill
 * @par Failures (StatusBadArgument, function "zelsIirlInitDlyl", unit "zeliirl")
 * The checks come in two groups. Every failed check of a group is reported, in this order,
 * and after each group the function returns if any check of the group failed (a failure
 * stored by an earlier call does not stop it):
 * 1. tapStPtr null: "tapStPtr==0"
 * 2. dlyStPtr null: "dlyStPtr==0"
 *
 * then
 * 3. the tap state's taps null: "structure *tapStPtr wasn't initialized"
 * 4. the tap state's kind outside 0..3: "structure *tapStPtr wasn't initialized"
 * 5. order > 0 and dlyl null: "dlyl==0"
 *
 * A call stopped after a group leaves the delay state and the delay values as they were. */
VANTOREL_API void VANTOREL_CALL zelsIirlInitDlyl(const IirTapState* tapStPtr, float* dlyl,
                                                 IirDelayState* dlyStPtr);

/** Filters one block of real samples. The delay line is advanced, so that consecutive blocks
 * filter one signal.
 *
 * Direct form II with reversed signal flow (direct form) or a cascade of direct-form-II
 * sections behind the gain G (biquad), in double precision, each output and delay value
 * rounded once when stored. From order 2 on, and for biquads, samples go two per step; a
 * different split into blocks may change the last bits. numIters 0 touches nothing.
 * @param[in]     tapStPtr  a tap state set up by zelsIirlInit or zelsIirlInitBq (read only)
 * @param[in,out] dlyStPtr  a delay state set up against it; its values are advanced
 * @param[in]     inSamps   numIters floats
 * @param[out]    outSamps  numIters floats; must not overlap inSamps
 * @param[in]     numIters  number of samples
 * @par Failures (StatusBadArgument, function "zelsbIirl", unit "zeliirl")
 * Two groups, each reported in full, the call stopping after a group with a failed check,
 * as for zelsIirlInitDlyl:
 * 1. tapStPtr null: "tapStPtr==0"
 * 2. dlyStPtr null: "dlyStPtr==0"
 * 3. inSamps null: "inSamps==0"
 * 4. outSamps null: "outSamps==0"
 *
 * then
 * 5. the tap state's taps null: "structure *tapStPtr wasn't initialized"
 * 6. the tap state's kind outside 0..3: "structure *tapStPtr wasn't initialized"
 * 7. order > 0 and the delay state's delayLine null: "structure *dlyStPtr wasn't initialized"
 * 8. numIters < 0: "numIters < 0"
 *
 * A stopped call writes no sample and no delay value. */
VANTOREL_API void VANTOREL_CALL zelsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr,
                                          const float* inSamps, float* outSamps, int32_t numIters);

/** @} */

/** @defgroup iirh IIR filter objects
 * @brief Self-contained IIR filters that own copies of their coefficients and delay line,
 * for real samples and for complex samples with real coefficients. See @ref iir_page.
 * @{ */

/* ---- IIR filtering: filter objects ----------------------------------------
 * An IirState owns a normalised copy of the caller's coefficients and its
 * delay line (two library blocks) from a successful set-up to zelIirFree.
 * The caller's coefficient array is only read. An object set up for complex
 * samples (zelcs...) must be run with zelcsbIir, one for real samples with
 * zelsbIir; this is not checked. Source unit "zeliirh". */

/** A filter object, owned by the caller. From a successful set-up to zelIirFree it owns two
 * library memory blocks: a normalised copy of the caller's coefficients (tapSt.taps) and
 * its delay line (dlySt.delayLine). Before its first set-up the record needs only a
 * `marker` other than IirStateMarker (zeroing the record is enough). */
typedef struct IirState {
    IirTapState tapSt;   /**< taps: the object's normalised coefficient copy */
    int32_t reserved;    /**< neither read nor written */
    IirDelayState dlySt; /**< delayLine: the object's delay line */
    int32_t marker;      /**< IirStateMarker while set, 0 after zelIirFree */
} IirState;

/** Sets up a direct-form filter object for real samples (run it with zelsbIir).
 *
 * The coefficients are copied (the caller's array is only read and may be discarded
 * afterwards) and normalised as zelsIirlInit describes; the delay line of order floats is
 * allocated and cleared. To change the coefficients, free the object and set it up again.
 * @param[in]     iirType   IirTypeDirect or IirTypeDirectAlt
 * @param[in]     tapVals   2*order + 2 coefficients, b0..bN then a0..aN
 * @param[in]     order     the filter order N >= 0
 * @param[in,out] statePtr  the object; its marker must not be IirStateMarker
 * @par Failures (function "zelsIirInit", unit "zeliirh"), first only
 * 1. statePtr null: "statePtr==0"
 * 2. tapVals null: "tapVals==0"
 * 3. order < 0: "order < 0"
 * 4. iirType neither 0 nor 1: "iirType is out of range"
 * 5. marker equals IirStateMarker:
 *    "IIR filter state structure is already initialized! Use zelIirFree to free it"
 * 6. StatusNoMemory: a block cannot be had (or its size does not fit in 32 bits):
 *    "insufficiency of memory for IIR filter state"
 * 7. a0 is +0, -0 or a NaN: first "taps[order+1] equals zero" from "zelsIirlInit"
 *    (unit "zeliirl"), then StatusBacktrace with a null message from "zelsIirInit"
 *
 * Failures 1 to 6 leave the record unchanged (StatusBadArgument for 1 to 5). After 7 both
 * blocks are released and marker is 0. A failure stored by an earlier call plays no part. */
VANTOREL_API void VANTOREL_CALL zelsIirInit(int32_t iirType, const float* tapVals, int32_t order,
                                            IirState* statePtr);
/** Sets up a biquad-cascade filter object for real samples (run it with zelsbIir). 6 *
 * numQuads coefficients in the layout of zelsIirlInitBq, copied and normalised; a delay
 * line of 2 * numQuads floats, cleared.
 * @param[in]     iirType   IirTypeDirect or IirTypeDirectAlt
 * @param[in]     tapVals   6 * numQuads coefficients, b0 b1 b2 a0 a1 a2 per section
 * @param[in]     numQuads  the number of sections
 * @param[in,out] statePtr  the object; its marker must not be IirStateMarker
 * @par Failures (function "zelsIirInitBq", unit "zeliirh"), first only
 * As zelsIirInit, with check 3 "numQuads <= 0" (numQuads <= 0) and, at 7, a section's b0
 * or a0 of +0, -0 or NaN reported first as "taps[?] equals zero" from "zelsIirlInitBq",
 * then as StatusBacktrace from "zelsIirInitBq". */
VANTOREL_API void VANTOREL_CALL zelsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                              IirState* statePtr);
/** Sets up a direct-form filter object for complex samples with real coefficients (run it
 * with zelcsbIir). As zelsIirInit, with a delay line of order ComplexFloat values.
 * @param[in]     iirType   IirTypeDirect or IirTypeDirectAlt
 * @param[in]     tapVals   2*order + 2 real coefficients, b0..bN then a0..aN
 * @param[in]     order     the filter order N >= 0
 * @param[in,out] statePtr  the object; its marker must not be IirStateMarker
 * @par Failures (function "zelcsIirInit", unit "zeliirh"), first only
 * As zelsIirInit, under the name "zelcsIirInit". */
VANTOREL_API void VANTOREL_CALL zelcsIirInit(int32_t iirType, const float* tapVals, int32_t order,
                                             IirState* statePtr);
/** Sets up a biquad-cascade filter object for complex samples with real coefficients (run
 * it with zelcsbIir). As zelsIirInitBq, with a delay line of 2 * numQuads ComplexFloat
 * values.
 * @param[in]     iirType   IirTypeDirect or IirTypeDirectAlt
 * @param[in]     tapVals   6 * numQuads real coefficients, b0 b1 b2 a0 a1 a2 per section
 * @param[in]     numQuads  the number of sections
 * @param[in,out] statePtr  the object; its marker must not be IirStateMarker
 * @par Failures (function "zelcsIirInitBq", unit "zeliirh"), first only
 * As zelsIirInitBq, under the name "zelcsIirInitBq". */
VANTOREL_API void VANTOREL_CALL zelcsIirInitBq(int32_t iirType, const float* tapVals, int32_t numQuads,
                                               IirState* statePtr);

/** Filters one block of real samples through a filter object. The object must have been set
 * up by zelsIirInit or zelsIirInitBq; its delay line advances, so that consecutive blocks
 * filter one signal (see zelsbIirl for the arithmetic).
 * @param[in,out] statePtr  a set-up filter object for real samples (not checked)
 * @param[in]     inSamps   numIters floats
 * @param[out]    outSamps  numIters floats; must not overlap inSamps
 * @param[in]     numIters  number of samples
 * @return StatusOk, or the result of the report made (the report's status, once a handler
 *         returns).
 * @par Failures (function "zelsbIir", unit "zeliirh"), in order
 * 1. statePtr null: StatusBadArgument "statePtr==0"
 * 2. marker not IirStateMarker: StatusBadArgument "IIR filter wasn't initialized"
 * 3. the kernel's own reports under "zelsbIirl" ("inSamps==0", "outSamps==0",
 *    "numIters < 0", ...), then StatusBacktrace with a null message from "zelsbIir";
 *    a failure stored by an earlier call plays no part. */
VANTOREL_API int32_t VANTOREL_CALL zelsbIir(IirState* statePtr, const float* inSamps, float* outSamps,
                                            int32_t numIters);
/** Filters one block of complex samples through a filter object. The object must have been
 * set up by zelcsIirInit or zelcsIirInitBq; the real and the imaginary parts are filtered
 * apart with the same real coefficients, advancing the object's delay line.
 * @param[in,out] statePtr  a set-up filter object for complex samples (not checked)
 * @param[in]     inSamps   numIters ComplexFloat values
 * @param[out]    outSamps  numIters ComplexFloat values; must not overlap inSamps
 * @param[in]     numIters  number of samples
 * @return StatusOk, or the result of the report made.
 * @par Failures (function "zelcsbIir", unit "zeliirh"), in order
 * As zelsbIir, the kernel reporting under "zelcsbIirl" and the pass-on under "zelcsbIir". */
VANTOREL_API int32_t VANTOREL_CALL zelcsbIir(IirState* statePtr, const ComplexFloat* inSamps,
                                             ComplexFloat* outSamps, int32_t numIters);

/** Releases a filter object. Its two blocks are freed and its marker set to 0; the other
 * fields keep their values. The object may then be set up again.
 * @param[in,out] statePtr  a set-up filter object
 * @return StatusOk, or the result of the report made.
 * @par Failures (StatusBadArgument, function "zelIirFree", unit "zeliirh"), in order
 * 1. statePtr null: "statePtr==0"
 * 2. marker not IirStateMarker (never set up, or freed already):
 *    "IIR filter wasn't initialized" */
VANTOREL_API int32_t VANTOREL_CALL zelIirFree(IirState* statePtr);
/** @} */

/** @addtogroup vector
 * @{ */

/* ---- Square root and natural logarithm ------------------------------------
 * Fast kernels: most elements share one division with their neighbours, so a
 * result may depend on where its element sits in the vector (see each function). */

/** Square root in place. vec[i] = sqrt(vec[i]) for i < len.
 *
 * A fast kernel: a result may depend on where its element sits in the vector. The first
 * 3 * (len / 3) elements go in groups of three through an approximation with one division
 * per group: for positive normal elements the result is within one unit in the last place
 * of the correctly rounded root (6.0 gives 2.44948959, one below 2.44948983). A group
 * element is read as the magnitude of its pattern with an implicit leading one (F the
 * fraction field): +0.0 gives +0.0, but -0.0 and subnormals are read as
 * (1 + F / 2^23) * 2^-127 (-0.0 gives 2^-63.5), +inf as 2^128 (giving 2^64) and a NaN gives
 * a finite value. The last len % 3 elements are taken alone: the correctly rounded root,
 * with +0.0, +inf and NaN (quieted) kept; an element with its sign bit set is left
 * unchanged.
 * @param[in,out] vec  len floats
 * @param[in]     len  number of elements
 * @par Failures (StatusBadArgument, function "zelsbSqrt1", unit "zelvec"), in order
 * 1. len <= 0: "len<=0" (nothing touched)
 * 2. vec null: "vec==0" (nothing touched)
 * 3. after the whole vector has been processed, when any element had its sign bit set
 *    (-0.0 and negative NaNs included): "Element of input vector is negative" */
VANTOREL_API void VANTOREL_CALL zelsbSqrt1(float* vec, int32_t len);

/** Natural logarithm. dst[i] = ln(src[i]) for i < len.
 *
 * Elements go in pairs (0 and 1, 2 and 3, ...) through an approximation with one division
 * per pair, within one unit in the last place of the correctly rounded logarithm (most
 * often equal to it). In a pair an element with its sign bit set (-0.0 and negative NaNs
 * included) gives 0xFFC00000 and +0.0 gives -inf (0xFF800000); +inf gives 709.78271484375
 * (1024 ln 2) and a positive NaN a finite value. When len is odd the last element is taken
 * alone: the logarithm rounded once from double; +-0.0 give -inf, negative values and -inf
 * 0xFFC00000, +inf stays +inf and a NaN stays a NaN (quieted).
 *
 * For the duration of the call the thread computes in double precision with rounding to
 * nearest and every floating-point exception masked; the caller's floating-point control
 * and status (SSE MXCSR and the x87 environment) are restored before every return, a
 * failed check included.
 * @param[in]  src  len floats
 * @param[out] dst  len floats; may be src
 * @param[in]  len  number of elements
 * @par Failures (StatusBadArgument, function "zelsbLn2", unit "zellnexp"), in order
 * 1. len <= 0: "len<=0"
 * 2. src null: "src==0"
 * 3. dst null: "dst==0"
 *
 * After a failure nothing is touched. Values are never reported on. */
VANTOREL_API void VANTOREL_CALL zelsbLn2(const float* src, float* dst, int32_t len);

/* ---- Complex polar conversion ---------------------------------------------
 * Element by element: magnitudes from sqrt in double rounded once to float, phases and
 * Cartesian parts the floats nearest to the exact atan2, cos * mag and sin * mag, the same
 * bits on every build. Output arrays must not overlap input arrays. */

/** Cartesian to polar form. mag[i] = |src[i]| and phase[i] = arg(src[i]) in radians, for
 * i < length, element by element: the magnitude from sqrt in double, rounded once; the
 * phase the float nearest to the exact angle.
 *
 * With an imaginary part other than +-0 and NaN: mag = sqrt(im^2 + re^2) with the squares
 * and the sum in double (no overflow for any finite input), phase = atan2(im, re) (with
 * infinite parts the angle of their directions: (-inf, inf) gives 3pi/4); a NaN
 * real part makes both a NaN. With an imaginary part of +-0 or NaN: a real part of +-0 or
 * NaN gives (+0.0, +0.0), a negative one (-re, pi) and a positive one (re, +0.0). pi is
 * the float nearest to it, 3.14159274 (0x40490FDB), so phases lie in
 * [-3.14159274, 3.14159274].
 * @param[in]  src     length ComplexFloat values
 * @param[out] mag     length floats; must not overlap src
 * @param[out] phase   length floats; must not overlap src
 * @param[in]  length  number of elements
 * @par Failures (StatusBadArgument, function "zelcbCartToPolar", unit "zelcvrts"), in order
 * 1. length <= 0: "length<=0"
 * 2. src null: "src==0"
 * 3. mag null: "mag==0"
 * 4. phase null: "phase==0"
 *
 * After a failure nothing is written. */
VANTOREL_API void VANTOREL_CALL zelcbCartToPolar(const ComplexFloat* src, float* mag, float* phase,
                                                 int32_t length);

/** Polar to Cartesian form. dst[i] = (cos(phase[i]) * mag[i], sin(phase[i]) * mag[i]) for
 * i < length, each part the float nearest to the exact product of the cosine or sine of the
 * float phase and the magnitude, for phases of any size (the largest float included).
 * (2, float nearest pi/2) gives (-8.7422777e-08, 2); an infinite magnitude gives infinite
 * parts with the signs of the cosine and sine, and at phase +-0 an imaginary part that is
 * the NaN 0xFFC00000 (0 * inf).
 * @param[in]  mag     length floats
 * @param[in]  phase   length floats, in radians
 * @param[out] dst     length ComplexFloat values; must not overlap mag or phase
 * @param[in]  length  number of elements
 * @par Failures (StatusBadArgument, function "zelcbPolarToCart", unit "zelcvrts"), in order
 * 1. length <= 0: "length<=0"
 * 2. mag null: "mag==0"
 * 3. phase null: "phase==0"
 * 4. dst null: "dst==0"
 *
 * After a failure nothing is written. */
VANTOREL_API void VANTOREL_CALL zelcbPolarToCart(const float* mag, const float* phase, ComplexFloat* dst,
                                                 int32_t length);
/** @} */

/** @defgroup fft Real and CCS transforms
 * @brief Fast Fourier transforms of real signals of 2^order samples, the spectrum in the
 * packed CCS layout, with cached tables. See @ref fft_page.
 * @{ */

/* ---- Real and CCS transforms ---------------------------------------------
 * A real signal of N = 2^order floats and its spectrum in the CCS layout: the bins
 * k = 0..N/2 of the conjugate-symmetric spectrum, Re X[k] at float 2k and Im X[k] at
 * float 2k + 1, N + 2 floats in all (2 for order 0); the other bins are
 * X[N - k] = conj(X[k]). Im X[0] and Im X[N/2] are written as 0 and never read.
 *
 * Tables for each order are built on first use and cached process-wide (no lock:
 * callers serialise their calls); FftFreeTables releases them again. */

/** Flags of zelsRealFft and zelsCcsFft; bits not listed are ignored. A transform needs
 * exactly one of FftForward and FftInverse. */
enum ZelFftFlag {
    FftForward = 1,    /**< exponent -2 pi i nk/N, no scaling */
    FftInverse = 2,    /**< exponent +2 pi i nk/N, result multiplied by 1/N */
    FftInitOnly = 4,   /**< build and cache the tables of the order; samps is not used */
    FftFreeTables = 8, /**< release the tables of the order; nothing is checked */
    FftNoScale = 16    /**< with FftInverse: leave out the 1/N */
};

/** Real signal to CCS spectrum, in place. The signal x[0..N-1] (N = 2^order) becomes its
 * spectrum X[k] = sum x[n] e^(-2 pi i nk/N) (FftForward) or (1/N) sum x[n] e^(+2 pi i nk/N)
 * (FftInverse), k = 0..N/2, in the CCS layout: Re X[k] at float 2k, Im X[k] at float
 * 2k + 1, Im X[0] and Im X[N/2] written as 0. Floats N and N + 1 are output only.
 *
 * The tables of an order are built on first use and cached process-wide (no lock:
 * callers serialise their calls). With FftFreeTables, checked first, the call only releases
 * the tables of the order (the merge table of zelsCcsFft stays) and returns; with
 * FftInitOnly it only builds them.
 * @param[in,out] samps  N + 2 floats (2 for order 0); not used with FftInitOnly or
 *                       FftFreeTables
 * @param[in]     order  log2 N, 0 to 31; orders up to 29 run as memory allows, the tables of
 *                       orders 30 and 31 exceed 32-bit sizes
 * @param[in]     flags  FftForward or FftInverse, optionally FftNoScale; or FftInitOnly;
 *                       or FftFreeTables
 * @par Failures (function "zelsRealFft", unit "zelffts"), in order
 * 1. order < 0: StatusBadArgument "order<0"
 * 2. order > 31: StatusBadArgument "order>31"
 * 3. order >= 2 and a table cannot be built even after releasing every cached table:
 *    StatusNoMemory "No working Twd memory" (always for orders 30 and 31); the cache is
 *    then empty
 * 4. (FftInitOnly set: the call returns here, its tables cached)
 * 5. samps null: StatusBadArgument "samps==0"
 * 6. both FftForward and FftInverse: StatusBadArgument "(flags & 1) && (flags & 2)"
 * 7. neither: StatusBadArgument "(flags & 1)==0 && (flags & 2)==0"
 *
 * After a report samps is untouched; after 5 to 7 the tables of the order stay cached. */
VANTOREL_API void VANTOREL_CALL zelsRealFft(float* samps, int32_t order, int32_t flags);

/** CCS spectrum to real signal, in place. The spectrum X in floats 0..N+1 (N = 2^order)
 * becomes the real signal x[n] = sum X[k] e^(-2 pi i nk/N) (FftForward) or
 * (1/N) sum X[k] e^(+2 pi i nk/N) (FftInverse), n = 0..N-1, in floats 0..N-1, the sums over
 * k = 0..N-1 with X completed by conjugate symmetry, X[N-k] = conj(X[k]). Floats 1 and
 * N + 1 (Im X[0] and Im X[N/2]) are not read; floats N and N + 1 are left unchanged.
 * zelsRealFft with FftForward followed by zelsCcsFft with FftInverse returns the signal.
 * @param[in,out] samps  N + 2 floats (2 for order 0); not used with FftInitOnly or
 *                       FftFreeTables
 * @param[in]     order  log2 N, 0 to 31
 * @param[in]     flags  as for zelsRealFft
 * @par Failures (function "zelsCcsFft", unit "zelffts"), in order
 * As zelsRealFft, under the name "zelsCcsFft", with the merge table in place of the split
 * table; FftFreeTables leaves the split table of zelsRealFft in place. */
VANTOREL_API void VANTOREL_CALL zelsCcsFft(float* samps, int32_t order, int32_t flags);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* VANTOREL_H */
