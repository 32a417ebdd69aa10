// Scalar reference kernels of FIR block filtering, and the run-time choice of variant.
#include "fir/firkern.h"

#include <atomic>

namespace vantorel {

float sequentialSum(const float* t, int32_t N, int32_t U, int32_t u, const float* s, ptrdiff_t step) {
    double y = 0.0;
    for (int32_t j = u; j < N; j += U, s += step) y = y + static_cast<double>(t[j]) * *s;
    return static_cast<float>(y);
}

void pairedSums(const float* t, int32_t N, const float* xn, float* yn) {
    double y0 = 0.0, y1 = 0.0;
    int32_t k = 0;
    if (N % 2 != 0) {
        y0 = static_cast<double>(t[0]) * xn[0];
        y1 = static_cast<double>(t[0]) * xn[1];
        k = 1;
    }
    for (; k < N; k += 2) {
        const double tk = t[k], tk1 = t[k + 1];
        y0 = y0 + (tk * xn[-k] + tk1 * xn[-k - 1]);
        y1 = y1 + (tk * xn[1 - k] + tk1 * xn[-k]);
    }
    yn[0] = static_cast<float>(y0);
    yn[1] = static_cast<float>(y1);
}

void pairedStretchReference(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    for (int32_t n = 0; n < count; n += 2) pairedSums(t, N, x + n, y + n);
}

void stridedSumsReference(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                          float* y, ptrdiff_t yStep, int64_t count) {
    for (int64_t j = 0; j < count; ++j) y[j * yStep] = sequentialSum(t, N, U, u, x + j * xStep, -1);
}

namespace {

constexpr FirKernels kReference = {pairedStretchReference, stridedSumsReference};
constexpr FirKernels kSse2 = {pairedStretchSse2, stridedSumsSse2};
constexpr FirKernels kAvx2 = {pairedStretchAvx2, stridedSumsAvx2};

// One pointer-sized word, written with the same value by whichever call comes first.
std::atomic<const FirKernels*> chosen{nullptr};

const FirKernels* kernelsFor(Isa isa) {
    switch (isa) {
        case Isa::Scalar: return &kReference;
        case Isa::Sse2: return &kSse2;
        case Isa::Avx2: return &kAvx2;
    }
    return &kSse2;
}

}  // namespace

const FirKernels& firKernels() {
    const FirKernels* k = chosen.load(std::memory_order_relaxed);
    if (k == nullptr) {
        k = kernelsFor(bestIsa());
        chosen.store(k, std::memory_order_relaxed);
    }
    return *k;
}

void setFirKernels(Isa isa) { chosen.store(kernelsFor(isa), std::memory_order_relaxed); }

}  // namespace vantorel
