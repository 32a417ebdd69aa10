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
 * floating-point control and status (SSE MXCSR, and the x87 environment on
 * 32-bit x86) are restored before every return, a failed check included.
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

#ifdef __cplusplus
}
#endif

#endif /* VANTOREL_H */
