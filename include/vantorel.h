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
