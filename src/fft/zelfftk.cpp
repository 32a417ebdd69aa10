// The complex FFT engine: bit-reversal permutation, radix-4 kernels up to 1024 points
// and the radix-2 stages that join kernel results into 16384-point blocks and beyond.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/dispatch.h"
#include "core/pinned.h"
#include "fft/engine.h"
#include "fft/kernels.h"
#include "fft/tables.h"

namespace vantorel {

namespace {

using pinned::add;
using pinned::mul;
using pinned::sub;

// The combining stages read their twiddles in chunks of this many consecutive k.
constexpr ptrdiff_t kChunk = 128;

// A complex value held unrounded: butterflies round only when they store.
struct Complex {
    double re, im;
};

Complex widen(const ComplexFloat& z) { return {z.re, z.im}; }

void store(ComplexFloat& out, double re, double im) {
    out.re = static_cast<float>(re);
    out.im = static_cast<float>(im);
}

// w·z with w = (wre, wim), formed as (w.re z.re - w.im z.im, w.re z.im + w.im z.re).
// Sums keep the operand order written (pinned.h), down to which NaN wins.
Complex product(double wre, double wim, const ComplexFloat& z) {
    return {sub(mul(wre, z.re), mul(wim, z.im)), add(mul(wre, z.im), mul(wim, z.re))};
}

// conj(w)·z, the same products with the signs of w.im's terms turned into the
// operations: (w.re z.re + w.im z.im, w.re z.im - w.im z.re). Every sign of the
// butterflies is written as an addition or subtraction, never as a negated operand,
// so that the operations performed (down to which NaN comes out) are fixed by the source.
Complex conjProduct(double wre, double wim, const ComplexFloat& z) {
    return {add(mul(wre, z.re), mul(wim, z.im)), sub(mul(wre, z.im), mul(wim, z.re))};
}

// A stored (forward) twiddle times z; its conjugate in the inverse direction.
template <bool kForward>
Complex twiddled(const ComplexFloat& t, const ComplexFloat& z) {
    return kForward ? product(t.re, t.im, z) : conjProduct(t.re, t.im, z);
}

void swapPoints(ComplexFloat* data, ptrdiff_t x, ptrdiff_t y) {
    uint64_t a, b;
    memcpy(&a, data + x, sizeof a);
    memcpy(&b, data + y, sizeof b);
    memcpy(data + x, &b, sizeof b);
    memcpy(data + y, &a, sizeof a);
}

// One radix-4 stage of span s over C points: each block of 4s points joins four
// s-point transforms. In bit-reversed order the block at offset s holds the points
// of the double index, so it takes W^2j and the block at 2s takes W^j.
template <bool kForward>
void radix4Stage(ComplexFloat* x, ptrdiff_t C, ptrdiff_t s, const ComplexFloat* groups) {
    const ptrdiff_t groupStep = C / (4 * s);
    for (ptrdiff_t first = 0; first < C; first += 4 * s) {
        ComplexFloat* p = x + first;
        for (ptrdiff_t k = 0; k < s; ++k) {
            // Group j = k C/(4s) holds W^j, W^2j, W^3j; k = 0 needs no products.
            const ComplexFloat* t = groups + 3 * (k * groupStep);
            const Complex a = widen(p[k]);
            const Complex b = k == 0 ? widen(p[k + s]) : twiddled<kForward>(t[1], p[k + s]);
            const Complex c = k == 0 ? widen(p[k + 2 * s]) : twiddled<kForward>(t[0], p[k + 2 * s]);
            const Complex d = k == 0 ? widen(p[k + 3 * s]) : twiddled<kForward>(t[2], p[k + 3 * s]);
            const Complex sum = {add(a.re, b.re), add(a.im, b.im)}, dif = {sub(a.re, b.re), sub(a.im, b.im)};
            const Complex cdSum = {add(c.re, d.re), add(c.im, d.im)},
                          cdDif = {sub(c.re, d.re), sub(c.im, d.im)};
            store(p[k], add(sum.re, cdSum.re), add(sum.im, cdSum.im));
            store(p[k + 2 * s], sub(sum.re, cdSum.re), sub(sum.im, cdSum.im));
            // (a - b') -+ i (c' - d') forward, (a - b') +- i (c' - d') inverse.
            if (kForward) {
                store(p[k + s], add(dif.re, cdDif.im), sub(dif.im, cdDif.re));
                store(p[k + 3 * s], sub(dif.re, cdDif.im), add(dif.im, cdDif.re));
            } else {
                store(p[k + s], sub(dif.re, cdDif.im), add(dif.im, cdDif.re));
                store(p[k + 3 * s], add(dif.re, cdDif.im), sub(dif.im, cdDif.re));
            }
        }
    }
}

// The radix-2 stage of an odd-order kernel: each block of eight points joins two
// 4-point transforms with w_k = e^(-i pi k/4), k = 0..3 (the values of group C/8).
template <bool kForward>
void radix2Stage8(ComplexFloat* x, ptrdiff_t C, const ComplexFloat* groups) {
    const ComplexFloat* w = groups + 3 * (C / 8);
    for (ptrdiff_t first = 0; first < C; first += 8) {
        ComplexFloat* p = x + first;
        for (ptrdiff_t k = 0; k < 4; ++k) {
            const Complex a = widen(p[k]);
            const Complex t = k == 0 ? widen(p[4]) : twiddled<kForward>(w[k - 1], p[k + 4]);
            store(p[k], add(a.re, t.re), add(a.im, t.im));
            store(p[k + 4], sub(a.re, t.re), sub(a.im, t.im));
        }
    }
}

template <bool kForward>
void radix4Kernel(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    const ptrdiff_t C = count;
    ptrdiff_t c = 0;
    while ((ptrdiff_t{1} << c) < C) ++c;
    radix4Stage<kForward>(data, C, 1, groups);
    ptrdiff_t s = 4;
    if (c % 2 == 1) {
        radix2Stage8<kForward>(data, C, groups);
        s = 8;
    }
    for (; 4 * s <= C; s *= 4) radix4Stage<kForward>(data, C, s, groups);
}

void runKernel(const FftKernels& kernels, ComplexFloat* data, int32_t count, int32_t sign,
               const ComplexFloat* groups) {
    if (sign > 0)
        kernels.radix4KernelForward(data, count, groups);
    else
        kernels.radix4KernelInverse(data, count, groups);
}

// A + t and A - t, t = w·B, for one butterfly of a combining stage.
void butterfly2(ComplexFloat& A, ComplexFloat& B, const Complex& t) {
    const Complex a = widen(A);
    store(A, add(a.re, t.re), add(a.im, t.im));
    store(B, sub(a.re, t.re), sub(a.im, t.im));
}

// One combining stage: every pair of adjacent s-point blocks becomes one 2s-point
// block. w_k = table[k stride] for k < s/2 and -i table[(k - s/2) stride] above,
// conjugated in the inverse direction. Chunks of k run over all block pairs in turn.
// Above s/2 the forward factor -i w = (w.im, -w.re) is conj(w.im, w.re), and the
// inverse one +i conj(w) = (w.im, w.re).
template <bool kForward>
void radix2Stage(ComplexFloat* data, ptrdiff_t size, ptrdiff_t s, const ComplexFloat* table,
                 ptrdiff_t stride) {
    const ptrdiff_t half = s / 2;
    // Single points join with the unit twiddle w_0 = e^0: s/2 = 0 leaves no lower half,
    // and -i table[0] in its place would not be a Fourier transform.
    if (half == 0) {
        for (ptrdiff_t first = 0; first < size; first += 2)
            butterfly2(data[first], data[first + 1], widen(data[first + 1]));
        return;
    }
    // Spans below 256 have fewer k in a half than one chunk holds.
    const ptrdiff_t chunkLen = half < kChunk ? half : kChunk;
    for (ptrdiff_t chunk = 0; chunk < half; chunk += chunkLen) {
        for (ptrdiff_t first = 0; first < size; first += 2 * s) {
            ComplexFloat* A = data + first;
            ComplexFloat* B = A + s;
            for (ptrdiff_t k = chunk; k < chunk + chunkLen; ++k) {
                const ComplexFloat& w = table[k * stride];
                butterfly2(A[k], B[k], k == 0 ? widen(B[0]) : twiddled<kForward>(w, B[k]));
                const Complex upper =
                    kForward ? conjProduct(w.im, w.re, B[k + half]) : product(w.im, w.re, B[k + half]);
                butterfly2(A[k + half], B[k + half], upper);
            }
        }
    }
}

}  // namespace

void bitReversePermuteReference(ComplexFloat* data, int32_t count, const int32_t* list) {
    if (count < 4) return;
    // Position h H + 2i + l moves to l H + 2 reverse(i) + h.
    const ptrdiff_t H = count / 2;
    ptrdiff_t w = 0;
    for (; list[w] != 0; w += 2) {
        const ptrdiff_t i = list[w] / 4, c = list[w + 1] / 4;
        swapPoints(data, 2 * i, 2 * c);
        swapPoints(data, H + 2 * i + 1, H + 2 * c + 1);
        swapPoints(data, H + 2 * i, 2 * c + 1);
        swapPoints(data, 2 * i + 1, H + 2 * c);
    }
    swapPoints(data, 1, H);  // i = 0, its own reversal, is not listed
    for (++w; list[w] != 0; ++w) {
        const ptrdiff_t i = list[w] / 4;
        swapPoints(data, 2 * i + 1, H + 2 * i);
    }
}

void radix4KernelForwardReference(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    radix4Kernel<true>(data, count, groups);
}

void radix4KernelInverseReference(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    radix4Kernel<false>(data, count, groups);
}

void radix2CombineStagesReference(ComplexFloat* data, int32_t size, int32_t span,
                                  const ComplexFloat* twiddles, int32_t fullSize, int32_t sign) {
    // Inside a 16384-point block of a longer transform the stages share the block's own
    // quarter circle (the appendix); otherwise they stride through the main table.
    const bool fromAppendix = fullSize > kBlockSize && span < kBlockSize;
    const ComplexFloat* table = fromAppendix ? twiddles + fullSize / 4 : twiddles;
    for (ptrdiff_t s = span; 2 * s <= size; s *= 2) {
        const ptrdiff_t stride = fromAppendix ? (kBlockSize / 2) / s : fullSize / (2 * s);
        if (sign > 0)
            radix2Stage<true>(data, size, s, table, stride);
        else
            radix2Stage<false>(data, size, s, table, stride);
    }
}

void largeFftReference(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles,
                       const ComplexFloat* groups) {
    // Each 1024-point stretch is finished first, then each block, then the whole array.
    const ptrdiff_t M = count;
    const int32_t blk = M >= kBlockSize ? kBlockSize : count;
    for (ptrdiff_t first = 0; first < M; first += blk) {
        ComplexFloat* block = data + first;
        for (ptrdiff_t stretch = blk - kKernelSize; stretch >= 0; stretch -= kKernelSize)
            runKernel(kFftReference, block + stretch, kKernelSize, sign, groups);
        radix2CombineStagesReference(block, blk, kKernelSize, twiddles, count, sign);
    }
    if (blk < M) radix2CombineStagesReference(data, count, blk, twiddles, count, sign);
}

void permutedFftReference(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                          const ComplexFloat* twiddles, const ComplexFloat* groups) {
    bitReversePermuteReference(data, count, list);
    if (count <= kKernelSize)
        runKernel(kFftReference, data, count, sign, twiddles);
    else
        largeFftReference(data, count, sign, twiddles, groups);
}

const FftKernels kFftReference = {bitReversePermuteReference,
                                  radix4KernelForwardReference,
                                  radix4KernelInverseReference,
                                  radix2CombineStagesReference,
                                  largeFftReference,
                                  permutedFftReference,
                                  realSplitReference,
                                  ccsMergeReference};

namespace {

#if defined(VANTOREL_X86)
constinit KernelChoice<FftKernels> choice{&kFftReference, &kFftSse2, &kFftAvx2, &kFftAvx512};
#elif defined(VANTOREL_ARM64)
constinit KernelChoice<FftKernels> choice{&kFftReference, nullptr, nullptr, nullptr, &kFftNeon};
#elif defined(VANTOREL_WASM)
constinit KernelChoice<FftKernels> choice{&kFftReference, nullptr, nullptr, nullptr, nullptr, &kFftSimd128};
#else
constinit KernelChoice<FftKernels> choice{&kFftReference, nullptr, nullptr};
#endif

}  // namespace

const FftKernels& fftKernels() { return choice.get(); }

void forceFftKernels(Isa isa) { choice.force(isa); }

void bitReversePermute(ComplexFloat* data, int32_t count, const int32_t* list) {
    fftKernels().bitReversePermute(data, count, list);
}

void radix4KernelForward(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    fftKernels().radix4KernelForward(data, count, groups);
}

void radix4KernelInverse(ComplexFloat* data, int32_t count, const ComplexFloat* groups) {
    fftKernels().radix4KernelInverse(data, count, groups);
}

void radix2CombineStages(ComplexFloat* data, int32_t size, int32_t span, const ComplexFloat* twiddles,
                         int32_t fullSize, int32_t sign) {
    fftKernels().radix2CombineStages(data, size, span, twiddles, fullSize, sign);
}

void complexFft(ComplexFloat* data, int32_t count, int32_t sign, const ComplexFloat* twiddles) {
    const ptrdiff_t M = count;
    if (M <= 1) return;
    if (M == 2) {
        const Complex y0 = widen(data[0]), y1 = widen(data[1]);
        store(data[0], add(y0.re, y1.re), add(y0.im, y1.im));
        store(data[1], sub(y0.re, y1.re), sub(y0.im, y1.im));
        return;
    }
    const FftKernels& kernels = fftKernels();
    if (M <= kKernelSize) return runKernel(kernels, data, count, sign, twiddles);
    kernels.largeFft(data, count, sign, twiddles, getTwiddleGroups(kGroupOrderMax));
}

void permutedComplexFft(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                        const ComplexFloat* twiddles) {
    // Below four points the permutation leaves the data as it is.
    if (count < 4) return complexFft(data, count, sign, twiddles);
    const ComplexFloat* groups = count > kKernelSize ? getTwiddleGroups(kGroupOrderMax) : twiddles;
    fftKernels().permutedFft(data, count, sign, list, twiddles, groups);
}

}  // namespace vantorel
