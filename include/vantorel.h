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

#ifdef __cplusplus
}
#endif

#endif /* VANTOREL_H */
