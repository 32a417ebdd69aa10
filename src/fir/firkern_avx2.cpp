// AVX2 kernels of FIR block filtering: four double lanes. Products and sums stay
// separate instructions with their first operand first, so that the same NaN wins as in
// the scalar reference.
#include <immintrin.h>

#include "core/pinned.h"
#include "fir/firlanes.h"

namespace vantorel {

namespace {

struct Avx2Lanes {
    using V = __m256d;
    static constexpr int kLanes = 4;
    static constexpr int kBlock = sizeof(void*) == 8 ? 8 : 6;
    static V zero() { return _mm256_setzero_pd(); }
    static V set1(double a) { return _mm256_set1_pd(a); }
    static V add(V a, V b) { return pinned::add(a, b); }
    static V mul(V a, V b) { return pinned::mul(a, b); }
    static V load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static V load(const float* p, ptrdiff_t step) {
        const __m128 lo = _mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + step));
        const __m128 hi = _mm_unpacklo_ps(_mm_load_ss(p + 2 * step), _mm_load_ss(p + 3 * step));
        return _mm256_cvtps_pd(_mm_movelh_ps(lo, hi));
    }
    static V loadd(const double* p) { return _mm256_loadu_pd(p); }
    static void stored(double* p, V v) { _mm256_storeu_pd(p, v); }
    static void loadEvenOdd(const float* p, V& even, V& odd) {
        const __m256 v =
            _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        even = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
        odd = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    }
    static void store(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    static void store(float* p, ptrdiff_t step, V v) {
        const __m128 f = _mm256_cvtpd_ps(v);
        _mm_store_ss(p, f);
        _mm_store_ss(p + step, _mm_shuffle_ps(f, f, 1));
        _mm_store_ss(p + 2 * step, _mm_shuffle_ps(f, f, 2));
        _mm_store_ss(p + 3 * step, _mm_shuffle_ps(f, f, 3));
    }
};

// acc + t*x in one rounding: t*x of two floats is exact in double (and never subnormal, nor
// is a sum of such products), so the value is that of the separate product and sum in every
// rounding mode, flush-to-zero or not. Only which NaN comes out can differ (a NaN product
// beside a NaN sum: the multiply-add returns the product's), so a block whose sums hold a
// NaN is summed again with the separate operations.
inline __m256d fusedTerm(__m256d acc, __m256d t, __m256d x) {
    asm("vfmadd231pd %2, %1, %0" : "+x"(acc) : "x"(t), "x"(x));
    return acc;
}

inline bool anyNan(__m256d v) { return _mm256_movemask_pd(_mm256_cmp_pd(v, v, _CMP_UNORD_Q)) != 0; }

// Most terms a group takes; longer branches go one by one.
constexpr int32_t kGroupTerms = 64;

// A group's lanes: their taps side by side term by term (0 where a lane has no more terms),
// which lanes each term still counts in, and how many terms all lanes have and the longest has.
struct Group {
    double taps[4 * kGroupTerms];
    __m256i live[kGroupTerms];
    int32_t kAll, kMax;
    __m128i pick;  // lane m's sample within the four floats that end at lane 3's

    // The sum plus term k, in every lane (k < kAll) or in the lanes that still have it.
    template <bool kEvery, bool kFused>
    __m256d step(__m256d acc, int32_t k, __m128 samples) const {
        const __m256d tk = _mm256_loadu_pd(taps + 4 * k), xk = _mm256_cvtps_pd(samples);
        const __m256d sum = kFused ? fusedTerm(acc, tk, xk) : Avx2Lanes::add(acc, Avx2Lanes::mul(tk, xk));
        return kEvery ? sum : _mm256_blendv_pd(acc, sum, _mm256_castsi256_pd(live[k]));
    }
};

// Periods j .. j+B-1 of a group (x3 at lane 3's newest sample in period j): one vector per
// period, its samples loaded as the four floats that end at lane 3's, in place when the
// lanes' newest samples are neighbours (kPick false).
template <int B, bool kPick, bool kFused = true>
inline void groupPeriods(const Group& g, const float* x3, ptrdiff_t xStep, float* y, ptrdiff_t yStep) {
    __m256d acc[B];
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) acc[b] = _mm256_setzero_pd();
    const auto samples = [&](const float* p) {
        const __m128 v = _mm_loadu_ps(p - 3);
        return kPick ? _mm_permutevar_ps(v, g.pick) : v;
    };
    int32_t k = 0;
    for (; k < g.kAll; ++k, --x3) {
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = g.step<true, kFused>(acc[b], k, samples(x3 + b * xStep));
    }
    for (; k < g.kMax; ++k, --x3) {
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b) acc[b] = g.step<false, kFused>(acc[b], k, samples(x3 + b * xStep));
    }
    if constexpr (kFused) {
        // Unordered compares of two sums at a time: true where either is a NaN.
        __m256d nan = _mm256_setzero_pd();
#pragma GCC unroll 8
        for (int b = 0; b < B; b += 2)
            nan = _mm256_or_pd(nan, _mm256_cmp_pd(acc[b], acc[b + 1 < B ? b + 1 : b], _CMP_UNORD_Q));
        if (__builtin_expect(_mm256_movemask_pd(nan) != 0, 0))
            return groupPeriods<B, kPick, false>(g, x3 + k, xStep, y, yStep);
    }
#pragma GCC unroll 8
    for (int b = 0; b < B; ++b) _mm_storeu_ps(y + b * yStep, _mm256_cvtpd_ps(acc[b]));
}

// The last `rest` periods, 1 <= rest < B, in one block of just that many.
template <int B, bool kPick>
inline void groupRest(const Group& g, const float* x3, ptrdiff_t xStep, float* y, ptrdiff_t yStep,
                      int64_t rest) {
    if constexpr (B > 1)
        if (rest < B) return groupRest<B - 1, kPick>(g, x3, xStep, y, yStep, rest);
    groupPeriods<B, kPick>(g, x3, xStep, y, yStep);
}

// One period with lane m's newest sample at x + at[m], the samples of each term loaded as
// four floats that hold every lane's and lie within [x + lo, x + at[3]]: those ending at
// lane 3's, moved up to x + lo where they would begin below it. The first `stored` lanes
// are stored.
template <bool kFused = true>
inline void groupOne(const Group& g, const float* x, const int32_t* at, ptrdiff_t lo, float* y, int stored) {
    const __m128i atOf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m256d acc = _mm256_setzero_pd();
    const auto samples = [&](int32_t k) {
        const ptrdiff_t w = at[3] - k - 3 > lo ? at[3] - k - 3 : lo;
        const __m128i pick = _mm_sub_epi32(atOf, _mm_set1_epi32(static_cast<int32_t>(k + w)));
        return _mm_permutevar_ps(_mm_loadu_ps(x + w), pick);
    };
    int32_t k = 0;
    for (; k < g.kAll; ++k) acc = g.step<true, kFused>(acc, k, samples(k));
    for (; k < g.kMax; ++k) acc = g.step<false, kFused>(acc, k, samples(k));
    if (kFused && __builtin_expect(anyNan(acc), 0)) return groupOne<false>(g, x, at, lo, y, stored);
    alignas(16) float out[4];
    _mm_store_ps(out, _mm256_cvtpd_ps(acc));
    for (int m = 0; m < stored; ++m) y[m] = out[m];
}

// Periods from .. whole-1 of a group, B at a time.
template <bool kPick>
void groupBlocks(const Group& g, const float* x3, ptrdiff_t xStep, float* y, ptrdiff_t yStep, int64_t from,
                 int64_t whole) {
    constexpr int B = sizeof(void*) == 8 ? 6 : 3;  // eight vector registers on the 32-bit build
    int64_t j = from;
    for (; j + B <= whole; j += B) groupPeriods<B, kPick>(g, x3 + j * xStep, xStep, y + j * yStep, yStep);
    if (j < whole) groupRest<B - 1, kPick>(g, x3 + j * xStep, xStep, y + j * yStep, yStep, whole - j);
}

}  // namespace

void groupSumsAvx2(const float* t, int32_t N, int32_t U, const int32_t* u, const int32_t* newest,
                   const float* x, ptrdiff_t back, ptrdiff_t xStep, float* y, ptrdiff_t yStep, int64_t count,
                   int32_t full) {
    // Branch u < U has N / U terms, one more for u < N % U (one division for the four lanes).
    const int32_t fewer = N / U, longer = N % U;
    int32_t terms[4], kAll = INT32_MAX, kMax = 0;
    for (int m = 0; m < 4; ++m) {
        terms[m] = u[m] < longer ? fewer + 1 : fewer;
        kAll = terms[m] < kAll ? terms[m] : kAll;
        kMax = terms[m] > kMax ? terms[m] : kMax;
    }
    if (kMax > kGroupTerms || kAll == 0 || count < 2 || newest[0] != 0 || newest[3] > 3 || xStep < 3) {
        for (int m = 0; m < 4; ++m)
            stridedSumsAvx2(t, N, U, u[m], x + newest[m], xStep, y + m, yStep, m < full ? count : count - 1);
        return;
    }
    Group g;
    g.kAll = kAll;
    g.kMax = kMax;
    // One vector store per term, and masks made in a vector register from 32-bit counts:
    // values stored lane by lane and read back as one vector stall on store forwarding (and
    // 64-bit lanes go through memory on i686).
    const float *t0 = t + u[0], *t1 = t + u[1], *t2 = t + u[2], *t3 = t + u[3];
    int32_t k = 0;
    for (ptrdiff_t kU = 0; k < kAll; ++k, kU += U)
        _mm256_storeu_pd(g.taps + 4 * k, _mm256_cvtps_pd(_mm_setr_ps(t0[kU], t1[kU], t2[kU], t3[kU])));
    for (; k < kMax; ++k) {
        const ptrdiff_t kU = ptrdiff_t{k} * U;
        const auto tap = [&](int m) { return k < terms[m] ? t[u[m] + kU] : 0.0f; };
        _mm256_storeu_pd(g.taps + 4 * k, _mm256_cvtps_pd(_mm_setr_ps(tap(0), tap(1), tap(2), tap(3))));
    }
    const __m128i termsOf = _mm_setr_epi32(terms[0], terms[1], terms[2], terms[3]);
    for (int32_t k = kAll; k < kMax; ++k)
        g.live[k] = _mm256_cvtepi32_epi64(_mm_cmpgt_epi32(termsOf, _mm_set1_epi32(k)));
    g.pick =
        _mm_setr_epi32(3 + newest[0] - newest[3], 3 + newest[1] - newest[3], 3 + newest[2] - newest[3], 3);
    // Period 0 reads no further back than x - back. Where the four floats that end at lane
    // 3's sample reach beyond that, it goes alone; from period 1 on, with xStep >= 3, they lie
    // after its oldest sample.
    ptrdiff_t lo0 = 0;
    for (int m = 0; m < 4; ++m) lo0 = terms[m] - 1 - newest[m] > lo0 ? terms[m] - 1 - newest[m] : lo0;
    const bool alone = kMax + 2 - newest[3] > back;
    if (alone) groupOne(g, x, newest, -lo0, y, 4);
    // A last period that only the first `full` lanes have, read no further than the last of
    // them: the others take its samples.
    const int64_t whole = full == 4 ? count : count - 1;
    if (whole < count) {
        const ptrdiff_t at = (count - 1) * xStep;
        int32_t lastAt[4];
        for (int m = 0; m < 4; ++m) lastAt[m] = static_cast<int32_t>(newest[m < full ? m : full - 1]);
        groupOne(g, x + at, lastAt, -lo0 - at, y + (count - 1) * yStep, full);
    }
    if (newest[1] == 1 && newest[2] == 2 && newest[3] == 3)
        groupBlocks<false>(g, x + 3, xStep, y, yStep, alone, whole);
    else
        groupBlocks<true>(g, x + newest[3], xStep, y, yStep, alone, whole);
}

void pairedStretchAvx2(const float* t, int32_t N, const float* x, float* y, int32_t count) {
    pairedStretchOn<Avx2Lanes>(t, N, x, y, count);
}

void stridedSumsAvx2(const float* t, int32_t N, int32_t U, int32_t u, const float* x, ptrdiff_t xStep,
                     float* y, ptrdiff_t yStep, int64_t count) {
    stridedSumsOn<Avx2Lanes>(t, N, U, u, x, xStep, y, yStep, count);
}

}  // namespace vantorel
