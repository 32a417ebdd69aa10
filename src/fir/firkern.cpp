// Scalar reference kernels of FIR block filtering, and the run-time choice of variant.
#include "fir/firkern.h"

#include "core/bits.h"
#include "core/dispatch.h"
#include "core/pinned.h"

namespace vantorel {

// Runs from the old end down, so each value is read before its place is overwritten; an upward
// loop would smear d[0] over the whole line. Values move as bit patterns, not through float
// arithmetic.
void pushSample(float* d, int32_t len, const float* sample) {
    for (int32_t m = len - 1; m > 0; --m) storeBits(d + m, loadBits(d + m - 1));
    storeBits(d, loadBits(sample));
}

float sequentialSum(const float* t, int32_t N, int32_t U, int32_t u, const float* s, ptrdiff_t step) {
    // With N = 7, U = 3 and u = 1 this gives (7 - 1 - 1) / 3 + 1 = 2 terms, t[1] and t[4]. A
    // branch with u >= N has no terms and yields 0.
    const int32_t terms = branchTerms(N, U, u);
    double y = 0.0;
    for (int32_t k = 0; k < terms; ++k) y = pinned::add(y, pinned::mul(t[u + ptrdiff_t{k} * U], s[k * step]));
    return static_cast<float>(y);
}

// For N = 3, yn[0] is t[0]*xn[0] + (t[1]*xn[-1] + t[2]*xn[-2]), and yn[1] is the same one sample
// later. This grouping can round differently from sequentialSum, so the two are not
// interchangeable bit for bit.
void pairedSums(const float* t, int32_t N, const float* xn, float* yn) {
    double y0 = 0.0, y1 = 0.0;
    int32_t k = 0;
    // Taking the odd tap first leaves an even number of taps, so t[k + 1] below stays within the N
    // taps.
    if (N % 2 != 0) {
        y0 = pinned::mul(t[0], xn[0]);
        y1 = pinned::mul(t[0], xn[1]);
        k = 1;
    }
    for (; k < N; k += 2) {
        const double tk = t[k], tk1 = t[k + 1];
        y0 = pinned::add(y0, pinned::add(pinned::mul(tk, xn[-k]), pinned::mul(tk1, xn[-k - 1])));
        y1 = pinned::add(y1, pinned::add(pinned::mul(tk, xn[1 - k]), pinned::mul(tk1, xn[-k])));
    }
    yn[0] = static_cast<float>(y0);
    yn[1] = static_cast<float>(y1);
}

// Each step writes two outputs and reads x[n + 1], hence the need for an even count.
void pairedStretchReference(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    for (int32_t n = 0; n < count; n += 2) pairedSums(t, N, x + n, y + n);
}

void stridedSumsReference(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                          float* y, ptrdiff_t yStep, int64_t count) {
    for (int64_t j = 0; j < count; ++j) y[j * yStep] = sequentialSum(t, N, U, u, x + j * xStep, -1);
}

// The unnamed parameter is the readable margin before x; this form reads just the samples its sums
// use and ignores it. With count = 5 and full = 2, lanes 0 and 1 get 5 outputs, lanes 2 and 3 get
// 4.
void groupSumsReference(const float* t, int32_t N, int32_t U, const int32_t* u, const int32_t* newest,
                        const float* x, ptrdiff_t, ptrdiff_t xStep, float* y, ptrdiff_t yStep, int64_t count,
                        int32_t full) {
    for (int m = 0; m < 4; ++m)
        stridedSumsReference(t, N, U, u[m], x + newest[m], xStep, y + m, yStep, m < full ? count : count - 1);
}

void firstStretchReference(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        // The push comes before the sum, so d[0] is already input n when t[0] meets it.
        pushSample(d, N, x + n);
        y[n] = sequentialSum(t, N, 1, 0, d, 1);
    }
}

namespace {

// The history d[N-2] .. d[0] followed by x[0..count-1], oldest first: every sample the
// first stretch reads, so that output n is a sequential sum backwards from window[N-1+n].
constexpr int32_t kWindow = 1024;

}  // namespace

// In 64 bits: N - 1 + count wraps in 32 bits for tap counts near the largest length.
bool firstStretchFitsWindow(int32_t N, int32_t count) { return int64_t{N} - 1 + count <= kWindow; }

namespace {

// Sharing the window logic here leaves each instruction set to supply only its strided kernel. For
// N = 4 and count = 2 the window holds d[2], d[1], d[0], x[0], x[1], and output 0 sums backwards
// from window[3].
[[maybe_unused]] void firstStretchWindowed(StridedSumsFn sums, const float* t, int32_t N, float* d,
                                           const float* x, float* y, int32_t count) {
    if (!firstStretchFitsWindow(N, count)) return firstStretchReference(t, N, d, x, y, count);
    float window[kWindow];
    // The delay line is newest first and the window oldest first, so the history is reversed.
    for (int32_t i = 0; i < N - 1; ++i) storeBits(window + i, loadBits(d + N - 2 - i));
    for (int32_t n = 0; n < count; ++n) storeBits(window + N - 1 + n, loadBits(x + n));
    sums(t, N, 1, 0, window + N - 1, 1, y, 1, count);
    // The delay line as count pushes leave it: the older values move up, the inputs come first.
    for (int32_t m = N - 1; m >= count; --m) storeBits(d + m, loadBits(d + m - count));
    // Continuing N = 4, count = 2: d[3] and d[2] have taken the old d[1] and d[0], and now d[1] =
    // x[0] and d[0] = x[1]. A count above N would write past the delay line.
    for (int32_t m = 0; m < count; ++m) storeBits(d + m, loadBits(x + count - 1 - m));
}

}  // namespace

#if defined(VANTOREL_X86)

void firstStretchSse2(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    firstStretchWindowed(stridedSumsSse2, t, N, d, x, y, count);
}

void firstStretchAvx2(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    firstStretchWindowed(stridedSumsAvx2, t, N, d, x, y, count);
}

void firstStretchAvx512(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    firstStretchWindowed(stridedSumsAvx512, t, N, d, x, y, count);
}

namespace {

// The null entry makes callers go lane by lane even though groupSumsReference exists.
constexpr FirKernels kReference = {firstStretchReference, pairedStretchReference, stridedSumsReference,
                                   nullptr};
constexpr FirKernels kSse2 = {firstStretchSse2, pairedStretchSse2, stridedSumsSse2, nullptr};
constexpr FirKernels kAvx2 = {firstStretchAvx2, pairedStretchAvx2, stridedSumsAvx2, groupSumsAvx2};
// The group kernel is the AVX2 one, so this set needs a CPU with AVX2 as well.
constexpr FirKernels kAvx512 = {firstStretchAvx512, pairedStretchAvx512, stridedSumsAvx512, groupSumsAvx2};

// Constant initialization makes the choice usable even from other files' static constructors.
constinit KernelChoice<FirKernels> choice{&kReference, &kSse2, &kAvx2, &kAvx512};

}  // namespace

#elif defined(VANTOREL_ARM64)

void firstStretchNeon(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    firstStretchWindowed(stridedSumsNeon, t, N, d, x, y, count);
}

namespace {

constexpr FirKernels kReference = {firstStretchReference, pairedStretchReference, stridedSumsReference,
                                   nullptr};
constexpr FirKernels kNeon = {firstStretchNeon, pairedStretchNeon, stridedSumsNeon, nullptr};

// Variants are told apart by position, so the x86 places are filled with nulls to reach the NEON
// one.
constinit KernelChoice<FirKernels> choice{&kReference, nullptr, nullptr, nullptr, &kNeon};

}  // namespace

#elif defined(VANTOREL_WASM)

void firstStretchSimd128(const float* t, int32_t N, float* d, const float* x, float* y, int32_t count) {
    firstStretchWindowed(stridedSumsSimd128, t, N, d, x, y, count);
}

namespace {

constexpr FirKernels kReference = {firstStretchReference, pairedStretchReference, stridedSumsReference,
                                   nullptr};
constexpr FirKernels kSimd128 = {firstStretchSimd128, pairedStretchSimd128, stridedSumsSimd128, nullptr};

// SIMD128 takes the place after NEON, which stays null here.
constinit KernelChoice<FirKernels> choice{&kReference, nullptr, nullptr, nullptr, nullptr, &kSimd128};

}  // namespace

#else

namespace {

constexpr FirKernels kReference = {firstStretchReference, pairedStretchReference, stridedSumsReference,
                                   nullptr};

constinit KernelChoice<FirKernels> choice{&kReference, nullptr, nullptr};

}  // namespace

#endif

const FirKernels& firKernels() { return choice.get(); }

void setFirKernels(Isa isa) { choice.force(isa); }

}  // namespace vantorel
