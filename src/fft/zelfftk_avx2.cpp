// The FFT kernels on AVX2: four double lanes, each point widened from float on load
// and rounded once on store. Compiled for AVX2, run only where the CPU has it.
#include "fft/fftlanes_avx2.h"

namespace vantorel {

namespace {

// The tiles of the fused permutation and first stage (permuteWithUnitStage) in four lanes:
// the block of four at column 4h of row a takes the points of rows h, h + 4, h + 2, h + 6 at
// column rev3(a) of the partner tile; four lanes take the columns 4 half .. 4 half + 3 of
// those rows, and each row's blocks are stored as the two split runs of four points that the
// next stage reads.
// Rows of a tile as pairs of two points: tile[a][j] holds points 2j, 2j + 1 of row a.
struct Tile {
    __m128 pairs[8][4];
};

VANTOREL_LANES_INLINE void loadTile(const ComplexFloat* p, ptrdiff_t rowStep, Tile& t) {
#pragma GCC unroll 8
    for (int a = 0; a < 8; ++a)
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            t.pairs[a][j] = _mm_loadu_ps(reinterpret_cast<const float*>(p + a * rowStep + 2 * j));
}

// The first stage of the eight blocks of four whose inputs are the partner tile `in`,
// stored split into the rows of the tile at `out`.
template <bool kForward>
VANTOREL_LANES_INLINE void unitStageOfTile(const Tile& in, ComplexFloat* out, ptrdiff_t rowStep) {
    using Ln = Avx2Lanes;
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            const auto row = [&](int a) {
                const Ln::Points v = Ln::fromFloats(in.pairs[a][2 * half], in.pairs[a][2 * half + 1]);
                return Cx<Ln>{v.re, v.im};
            };
            Cx<Ln> o0, o1, o2, o3;
            radix4Butterfly<Ln, kForward>(row(h), row(h + 4), row(h + 2), row(h + 6), o0, o1, o2, o3);
            __m128 r0 = _mm256_cvtpd_ps(o0.re), r1 = _mm256_cvtpd_ps(o1.re), r2 = _mm256_cvtpd_ps(o2.re),
                   r3 = _mm256_cvtpd_ps(o3.re);
            __m128 i0 = _mm256_cvtpd_ps(o0.im), i1 = _mm256_cvtpd_ps(o1.im), i2 = _mm256_cvtpd_ps(o2.im),
                   i3 = _mm256_cvtpd_ps(o3.im);
            // Lane j (column 4 half + j) to its row: r<j> and i<j> after the transpositions.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
            const __m128 re[4] = {r0, r1, r2, r3}, im[4] = {i0, i1, i2, i3};
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                float* f = reinterpret_cast<float*>(out + kRev3[4 * half + j] * rowStep + 4 * h);
                _mm_storeu_ps(f, re[j]);
                _mm_storeu_ps(f + 4, im[j]);
            }
        }
    }
}

// With sixteen vector registers the two tiles of a pair go through the stack, which costs
// more than the separate permutation while the data stays in the second-level cache; from
// 2^16 points on (512 KiB of data and more) the saved pass over memory pays.
constexpr int32_t kFusedFrom = 65536;

template <bool kForward>
void permutedFftAs(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                   const ComplexFloat* twiddles, const ComplexFloat* groups) {
    if (count < kFusedFrom) {
        bitReversePermuteSse2(data, count, list);
        if (count > kKernelSize) return largeFft<Avx2Lanes>(data, count, sign, twiddles, groups);
        return radix4Kernel<Avx2Lanes, kForward>(data, count, twiddles);
    }
    permuteWithUnitStage<Tile, loadTile, unitStageOfTile<kForward>>(data, count);
    largeFft<Avx2Lanes, true>(data, count, sign, twiddles, groups);
}

void permutedFftAvx2(ComplexFloat* data, int32_t count, int32_t sign, const int32_t* list,
                     const ComplexFloat* twiddles, const ComplexFloat* groups) {
    if (sign > 0)
        permutedFftAs<true>(data, count, sign, list, twiddles, groups);
    else
        permutedFftAs<false>(data, count, sign, list, twiddles, groups);
}

constexpr FftKernels withFusedPermutation(FftKernels k) {
    k.permutedFft = permutedFftAvx2;
    return k;
}

}  // namespace

const FftKernels kFftAvx2 = withFusedPermutation(lanesKernels<Avx2Lanes, bitReversePermuteSse2>());

}  // namespace vantorel
