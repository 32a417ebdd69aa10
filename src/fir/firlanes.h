// The FIR kernels written once against a set of double lanes (`Ln`): independent outputs
// side by side, each lane doing the reference arithmetic with one rounding to float at
// its store. Included by each instruction-set unit, which supplies its lanes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fir/firkern.h"

namespace vantorel {

namespace {

// A set of lanes offers: V, a vector of kLanes doubles; zero, set1, and add and mul per
// lane with the first operand's NaN winning;
// load(p) of kLanes consecutive floats and load(p, step) of floats step apart, widened to
// double; store(p, v) and store(p, step, v), each lane rounded once to float; loadEvenOdd(p,
// even, odd) of 2*kLanes floats, split into the even and the odd positions and widened;
// loadd(p) and stored(p, v) of kLanes doubles; kBlock, how many vectors of sums fit in the
// registers beside a tap and a product.

// A vector of kLanes samples from p on, widened to double (or already double).
template <class Ln>
inline typename Ln::V samplesAt(const float* p) {
    return Ln::load(p);
}
template <class Ln>
inline typename Ln::V samplesAt(const double* p) {
    return Ln::loadd(p);
}

// Outputs y[0 .. B*kLanes-1]: lane m sums t[0]*x[m] alone first when N is odd, then
// (t[k]*x[m-k] + t[k+1]*x[m-k-1]) for each coefficient pair. The samples are floats or
// already widened doubles.
template <class Ln, int B, class Sample>
inline void pairedLanes(const float* t, int32_t N, const Sample* x, float* y) {
    constexpr int W = Ln::kLanes;
    typename Ln::V acc[B];
    int32_t k = 0;
    if (N % 2 != 0) {
        const auto t0 = Ln::set1(t[0]);
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::mul(t0, samplesAt<Ln>(x + W * b));
        k = 1;
    } else {
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::zero();
    }
    for (; k < N; k += 2) {
        const auto tk = Ln::set1(t[k]), tk1 = Ln::set1(t[k + 1]);
        const Sample* xk = x - k;
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) {
            const auto pair =
                Ln::add(Ln::mul(tk, samplesAt<Ln>(xk + W * b)), Ln::mul(tk1, samplesAt<Ln>(xk + W * b - 1)));
            acc[b] = Ln::add(acc[b], pair);
        }
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) Ln::store(y + W * b, acc[b]);
}

// pairedLanes for nv vectors of outputs from widened samples, term for term, with the
// coefficient pairs outermost and the sums kept on the stack: the inner loop holds two taps
// and three temporaries (eight vector registers are enough), and each pair of taps is
// broadcast once for 32 vectors.
template <class Ln>
inline void pairedTapsOuter(const float* t, int32_t N, const double* x, float* y, int32_t nv) {
    constexpr int W = Ln::kLanes;
    constexpr int32_t kRun = 32;
    typename Ln::V acc[kRun];
    for (int32_t v0 = 0; v0 < nv; v0 += kRun) {
        const int32_t r = nv - v0 < kRun ? nv - v0 : kRun;
        const double* xv = x + ptrdiff_t{W} * v0;
        int32_t k = 0;
        if (N % 2 != 0) {
            const auto t0 = Ln::set1(t[0]);
            for (int32_t b = 0; b < r; ++b) acc[b] = Ln::mul(t0, Ln::loadd(xv + W * b));
            k = 1;
        } else {
            for (int32_t b = 0; b < r; ++b) acc[b] = Ln::zero();
        }
        for (; k < N; k += 2) {
            const auto tk = Ln::set1(t[k]), tk1 = Ln::set1(t[k + 1]);
            const double* xk = xv - k;
            for (int32_t b = 0; b < r; ++b) {
                const auto pair =
                    Ln::add(Ln::mul(tk, Ln::loadd(xk + W * b)), Ln::mul(tk1, Ln::loadd(xk + W * b - 1)));
                acc[b] = Ln::add(acc[b], pair);
            }
        }
        for (int32_t b = 0; b < r; ++b) Ln::store(y + W * (v0 + b), acc[b]);
    }
}

// Stores a vector of sums to y, y + yStep, ...: in one store where they are neighbours.
template <class Ln>
inline void storeSums(float* y, ptrdiff_t yStep, typename Ln::V v) {
    if (yStep == 1)
        Ln::store(y, v);
    else
        Ln::store(y, yStep, v);
}

// Outputs y[j*yStep] of sequential sums over the K taps t[u], t[u+U], ... from x + j*xStep
// backwards, for the B vectors of lanes that start at j = min(b*kLanes, last).
template <class Ln, int B>
inline void stridedLanes(const float* t, int32_t K, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                         float* y, ptrdiff_t yStep, ptrdiff_t last) {
    constexpr int W = Ln::kLanes;
    typename Ln::V acc[B];
    ptrdiff_t start[B];
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) {
        acc[b] = Ln::zero();
        start[b] = W * b < last ? W * b : last;
    }
    for (int32_t k = 0; k < K; ++k, --x) {
        const auto tk = Ln::set1(t[u + ptrdiff_t{k} * U]);
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b)
            acc[b] = Ln::add(acc[b], Ln::mul(tk, Ln::load(x + start[b] * xStep, xStep)));
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) storeSums<Ln>(y + start[b] * yStep, yStep, acc[b]);
}

// The last `rest` outputs of a run, kLanes <= rest <= B*kLanes, in as many vectors as they
// fill; the last vector ends at the last output, and the outputs it shares with the one
// before are computed twice, to the same bits.
template <class Ln, int B = Ln::kBlock>
inline void stridedRest(const float* t, int32_t K, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                        float* y, ptrdiff_t yStep, ptrdiff_t rest) {
    if constexpr (B > 1)
        if (rest <= (B - 1) * Ln::kLanes) return stridedRest<Ln, B - 1>(t, K, U, u, x, xStep, y, yStep, rest);
    stridedLanes<Ln, B>(t, K, U, u, x, xStep, y, yStep, rest - Ln::kLanes);
}

// dst[i] = src[i] widened, for i < n.
template <class Ln>
inline void widen(double* dst, const float* src, ptrdiff_t n) {
    constexpr int W = Ln::kLanes;
    ptrdiff_t i = 0;
    for (; i <= n - W; i += W) Ln::stored(dst + i, Ln::load(src + i));
    for (; i < n; ++i) dst[i] = src[i];
}

// Room on the stack, in doubles, for the widened samples of one chunk of outputs (and the
// taps of a polyphase branch).
constexpr ptrdiff_t kPhaseRoom = 2048;

// pairedStretchReference on the lanes. Filters of up to kPhaseRoom/4 taps read chunks of the
// input widened once on the stack (each sample serves N outputs), all vectors of a chunk one
// pair of taps at a time; what is left goes four vectors, then one, from the floats, the
// last pairs alone.
template <class Ln>
void pairedStretchOn(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    constexpr int W = Ln::kLanes, B = Ln::kBlock;
    int32_t n = 0;
    if (N <= kPhaseRoom / 4) {
        double room[kPhaseRoom];
        const int32_t chunk = static_cast<int32_t>(kPhaseRoom) - (N - 1);
        while (n <= count - B * W) {
            const int32_t c = count - n < chunk ? count - n : chunk;
            widen<Ln>(room, x + n - (N - 1), N - 1 + c);
            const double* xd = room + (N - 1);
            const int32_t j = c - c % W;
            pairedTapsOuter<Ln>(t, N, xd, y + n, j / W);
            n += j;
        }
    }
    for (; n <= count - 4 * W; n += 4 * W) pairedLanes<Ln, 4>(t, N, x + n, y + n);
    for (; n <= count - W; n += W) pairedLanes<Ln, 1>(t, N, x + n, y + n);
    pairedStretchReference(t, N, x + n, y + n, count - n);
}

// For outputs j whose newest samples are S apart (S = 1 or 2), term k = a*S + p of output j
// reads x[(j - a)*S - p]: element j - a of phase p. Each phase is kept widened to double, so
// that one term of W neighbouring outputs is W neighbouring doubles. Sums of B*W outputs:
// tb the branch's taps as doubles, ph[p] phase p at the block's first output.
template <class Ln, int S, int B>
inline void phaseLanes(const double* tb, int32_t K, const double* const* ph, float* y, ptrdiff_t yStep) {
    constexpr int W = Ln::kLanes;
    typename Ln::V acc[B];
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) acc[b] = Ln::zero();
    for (int32_t k = 0; k < K; ++k) {
        const double* q = ph[k % S] - k / S;
        const auto tk = Ln::set1(tb[k]);
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = Ln::add(acc[b], Ln::mul(tk, Ln::loadd(q + W * b)));
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) storeSums<Ln>(y + W * b * yStep, yStep, acc[b]);
}

// odd[i] = src[2i + 1] and even[i] = src[2i] widened, for i < n.
template <class Ln>
inline void widenSplit(double* even, double* odd, const float* src, ptrdiff_t n) {
    constexpr int W = Ln::kLanes;
    ptrdiff_t i = 0;
    for (; i <= n - W; i += W) {
        typename Ln::V e, o;
        Ln::loadEvenOdd(src + 2 * i, e, o);
        Ln::stored(even + i, e);
        Ln::stored(odd + i, o);
    }
    for (; i < n; ++i) {
        even[i] = src[2 * i];
        odd[i] = src[2 * i + 1];
    }
}

// stridedSumsReference for newest samples S = 1 or 2 apart and K >= 2 terms, through the
// phases of chunks of outputs; each output keeps the reference's sum.
template <class Ln, int S>
void phaseSumsOn(const float* t, int32_t N, int32_t K, int32_t U, int32_t u, const float* x, float* y,
                 ptrdiff_t yStep, int64_t count) {
    constexpr int W = Ln::kLanes, B = Ln::kBlock;
    double room[kPhaseRoom];
    double* tb = room;
    for (int32_t k = 0; k < K; ++k) tb[k] = t[u + ptrdiff_t{k} * U];
    // Phase p reaches back[p] elements before the chunk's first output.
    const ptrdiff_t back[2] = {(K - 1) / S, S == 2 ? (K - 2) / 2 : 0};
    const ptrdiff_t chunk = (kPhaseRoom - K - back[0] - back[1]) / S;
    for (int64_t jc = 0; jc < count; jc += chunk) {
        const ptrdiff_t c = static_cast<ptrdiff_t>(count - jc < chunk ? count - jc : chunk);
        const float* xc = x + jc * S;
        const double* ph[2];
        double* p0 = tb + K + back[0];
        ph[0] = ph[1] = p0;
        if (S == 1) {
            widen<Ln>(p0 - back[0], xc - back[0], back[0] + c);
        } else {
            // Phase 1 is x[2r - 1]: both phases from the pairs (x[2r - 1], x[2r]), and phase 0's
            // oldest element alone where it reaches one further back.
            double* p1 = p0 + c + back[1];
            ph[1] = p1;
            widenSplit<Ln>(p1 - back[1], p0 - back[1], xc - 2 * back[1] - 1, back[1] + c);
            if (back[0] > back[1]) p0[-back[0]] = xc[-2 * back[0]];
        }
        ptrdiff_t j = 0;
        for (; j <= c - B * W; j += B * W) {
            const double* at[2] = {ph[0] + j, ph[1] + j};
            phaseLanes<Ln, S, B>(tb, K, at, y + (jc + j) * yStep, yStep);
        }
        for (; j <= c - W; j += W) {
            const double* at[2] = {ph[0] + j, ph[1] + j};
            phaseLanes<Ln, S, 1>(tb, K, at, y + (jc + j) * yStep, yStep);
        }
        if (j < c && c >= W) {
            // The last outputs in one vector that ends at the chunk's last output.
            const double* at[2] = {ph[0] + c - W, ph[1] + c - W};
            phaseLanes<Ln, S, 1>(tb, K, at, y + (jc + c - W) * yStep, yStep);
        } else if (j < c) {
            stridedSumsReference(t, N, U, u, xc + j * S, S, y + (jc + j) * yStep, yStep, c - j);
        }
    }
}

// stridedSumsReference on the lanes. Newest samples one or two apart go through phases widened
// once; other steps load each lane's samples on their own, kBlock vectors of outputs at a time.
template <class Ln>
void stridedSumsOn(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep, float* y,
                   ptrdiff_t yStep, int64_t count) {
    constexpr int W = Ln::kLanes;
    const int32_t K = branchTerms(N, U, u);
    if (K >= 4 && K <= kPhaseRoom / 8 && count >= Ln::kBlock * W && (xStep == 1 || xStep == 2)) {
        if (xStep == 1) return phaseSumsOn<Ln, 1>(t, N, K, U, u, x, y, yStep, count);
        return phaseSumsOn<Ln, 2>(t, N, K, U, u, x, y, yStep, count);
    }
    constexpr int B = Ln::kBlock;
    int64_t j = 0;
    for (; j + B * W <= count; j += B * W)
        stridedLanes<Ln, B>(t, K, U, u, x + j * xStep, xStep, y + j * yStep, yStep, B * W);
    if (count - j >= W)
        stridedRest<Ln>(t, K, U, u, x + j * xStep, xStep, y + j * yStep, yStep, count - j);
    else
        stridedSumsReference(t, N, U, u, x + j * xStep, xStep, y + j * yStep, yStep, count - j);
}

}  // namespace

}  // namespace vantorel
