// The complex FFT engine: the bit-reversal permutation against its definition, and the
// kernels and combining stages against long double transforms and simple properties.
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "buffers.h"
#include "cache.h"
#include "fft/engine.h"
#include "fft/tables.h"
#include "fftref.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

class FftEngine : public FftCacheTest {};

constexpr double kEps = 5.9604644775390625e-08;  // 2^-24

std::vector<ComplexFloat> randomPoints(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<ComplexFloat> z(count);
    for (ComplexFloat& p : z) p = {u(gen), u(gen)};
    return z;
}

std::vector<LongComplex> widened(const std::vector<ComplexFloat>& z) {
    std::vector<LongComplex> out(z.size());
    for (size_t i = 0; i < z.size(); ++i) out[i] = {z[i].re, z[i].im};
    return out;
}

std::vector<long double> interleaved(const std::vector<LongComplex>& z) {
    std::vector<long double> out;
    for (const LongComplex& p : z) out.insert(out.end(), {p.re, p.im});
    return out;
}

size_t reversed(size_t x, int n) {
    size_t r = 0;
    for (int b = 0; b < n; ++b) r |= ((x >> b) & 1) << (n - 1 - b);
    return r;
}

// The bit-reversed copy and complexFft of order n, as a caller of the engine does it.
void transform(std::vector<ComplexFloat>& z, int n, int32_t sign) {
    const int32_t M = 1 << n;
    bitReversePermute(z.data(), M, getBitReversalList(n));
    complexFft(z.data(), M, sign, getTwiddleGroups(n));
}

// An rms error bound that grows with the number of stages: measured errors stay near
// 1.7 eps up to order 16, a wrong twiddle or index gives errors of order 1.
double bound(int n) { return kEps * (1.0 + 0.5 * n); }

// The float nearest to a - b computed exactly: what a butterfly stores when its product
// is kept unrounded and meets the negated rounded product.
float residual(long double exact) { return static_cast<float>(exact - static_cast<float>(exact)); }

}  // namespace

TEST_F(FftEngine, PermutationMovesEachPointToItsBitReversedPosition) {
    for (int n = 0; n <= 14; ++n) {
        const size_t M = size_t{1} << n;
        const std::vector<uint32_t> patterns = randomPatterns(2 * M, 40 + n);  // NaNs and all
        std::vector<uint32_t> data = patterns;
        ComplexFloat* z = reinterpret_cast<ComplexFloat*>(data.data());
        bitReversePermute(z, static_cast<int32_t>(M), getBitReversalList(n));
        for (size_t x = 0; x < M; ++x) {
            const size_t from = n >= 2 ? reversed(x, n) : x;  // below four points nothing moves
            ASSERT_EQ(data[2 * x], patterns[2 * from]) << n << " " << x;
            ASSERT_EQ(data[2 * x + 1], patterns[2 * from + 1]) << n << " " << x;
        }
        bitReversePermute(z, static_cast<int32_t>(M), getBitReversalList(n));
        ASSERT_EQ(data, patterns) << n;
    }
    std::vector<ComplexFloat> eight(8);
    for (int i = 0; i < 8; ++i) eight[i] = {static_cast<float>(i), 0.0f};
    bitReversePermute(eight.data(), 8, getBitReversalList(3));
    const float want[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(eight[i].re, want[i]);
}

TEST_F(FftEngine, SmallTransformsMatchTheDirectDft) {
    for (int n = 0; n <= 11; ++n) {
        const std::vector<ComplexFloat> input = randomPoints(size_t{1} << n, 100 + n);
        for (int32_t sign : {1, -1, 0}) {
            std::vector<ComplexFloat> z = input;
            transform(z, n, sign);
            const std::vector<long double> ref = interleaved(directDft(widened(input), sign));
            const double err = rmsRelativeError(&z[0].re, ref);
            EXPECT_LE(err, bound(n)) << "order " << n << " sign " << sign;
        }
    }
}

TEST_F(FftEngine, BlockedTransformsMatchTheReferenceFft) {
    // 4096: one block of four kernels; 16384: one full block; 32768 and 65536: blocks
    // joined with the 16384-point appendix, then stages from the main table.
    for (int n : {12, 14, 15, 16}) {
        const std::vector<ComplexFloat> input = randomPoints(size_t{1} << n, 200 + n);
        for (int32_t sign : {1, -1}) {
            std::vector<ComplexFloat> z = input;
            transform(z, n, sign);
            const std::vector<long double> ref = interleaved(referenceFft(widened(input), sign));
            EXPECT_LE(rmsRelativeError(&z[0].re, ref), bound(n)) << "order " << n << " sign " << sign;
        }
    }
}

TEST_F(FftEngine, TwoPointsAndTheImpulse) {
    std::vector<ComplexFloat> two = {{1.5f, -2.0f}, {0.25f, 4.0f}};
    for (int32_t sign : {1, -1}) {
        std::vector<ComplexFloat> z = two;
        complexFft(z.data(), 2, sign, getTwiddleGroups(1));
        EXPECT_EQ(z[0].re, 1.75f);
        EXPECT_EQ(z[0].im, 2.0f);
        EXPECT_EQ(z[1].re, 1.25f);
        EXPECT_EQ(z[1].im, -6.0f);
    }
    std::vector<ComplexFloat> one = {{3.0f, -1.0f}};
    complexFft(one.data(), 1, 1, getTwiddleGroups(0));
    EXPECT_EQ(one[0].re, 3.0f);
    EXPECT_EQ(one[0].im, -1.0f);
    // A unit impulse at 0 gives exactly M ones: every product it meets is with a zero.
    for (int n : {2, 3, 5, 10, 11, 15}) {
        for (int32_t sign : {1, -1}) {
            std::vector<ComplexFloat> z(size_t{1} << n, {0.0f, 0.0f});
            z[0] = {1.0f, 0.0f};
            transform(z, n, sign);
            for (size_t k = 0; k < z.size(); ++k) {
                ASSERT_EQ(z[k].re, 1.0f) << n << " " << k;
                ASSERT_EQ(z[k].im, 0.0f) << n << " " << k;
            }
        }
    }
}

TEST_F(FftEngine, ConstantGoesToTheFirstBinAndTheRoundTripScalesByM) {
    for (int n : {2, 3, 4, 9, 10, 11, 13, 15}) {
        const size_t M = size_t{1} << n;
        std::vector<ComplexFloat> z(M, {1.0f, 0.0f});
        transform(z, n, 1);
        EXPECT_EQ(z[0].re, static_cast<float>(M)) << n;
        for (size_t k = 0; k < M; ++k) {
            ASSERT_LE(fabs(z[k].im), 1e-5 * M) << n << " " << k;
            if (k > 0) {
                ASSERT_LE(fabs(z[k].re), 1e-5 * M) << n << " " << k;
            }
        }
        // Forward, then back: M times the input.
        const std::vector<ComplexFloat> input = randomPoints(M, 300 + n);
        std::vector<ComplexFloat> w = input;
        transform(w, n, 1);
        transform(w, n, -1);
        std::vector<long double> scaled;
        for (const ComplexFloat& p : input) scaled.insert(scaled.end(), {p.re * M * 1.0L, p.im * M * 1.0L});
        EXPECT_LE(rmsRelativeError(&w[0].re, scaled), 2 * bound(n)) << n;
    }
}

TEST_F(FftEngine, ButterfliesRoundOnlyWhenTheyStore) {
    // Sums of one radix-4 butterfly (M = 4, no twiddles) group as (a + b) + (c + d):
    // with 2^-60 parts, (a + c) + (b + d) would give 2^-59, float sums of 2^-30 parts 0.
    const struct {
        float a, b, c, d, x0;
    } sums[] = {
        {1.0f, 0x1p-60f, -1.0f, 0x1p-60f, 0.0f},
        {1.0f, 0x1p-30f, -1.0f, 0x1p-30f, 0x1p-29f},
    };
    for (const auto& row : sums) {
        for (int32_t sign : {1, -1}) {
            std::vector<ComplexFloat> z = {{row.a, 0}, {row.b, 0}, {row.c, 0}, {row.d, 0}};
            complexFft(z.data(), 4, sign, getTwiddleGroups(2));
            EXPECT_EQ(bits(z[0].re), bits(row.x0)) << row.b << " sign " << sign;
        }
    }
    // A product with a twiddle keeps all its bits until the sum that meets it. Each case
    // feeds, in bit-reversed order, impulses that the earlier stages spread into constant
    // blocks u (at point 0) and v (at `at`), so that the stage under test computes
    // u + w v at point 1; u cancels the rounded w v and leaves the rounding residual.
    const float v = 1.0f + 0x1p-23f;
    const struct {
        const char* stage;
        int n;
        int32_t at;
        const ComplexFloat* (*twiddle)();
    } cases[] = {
        // The radix-2 stage of an 8-point kernel: w = W8^1.
        {"radix-2 of 8", 3, 4, []() -> const ComplexFloat* { return getTwiddleGroups(3) + 3; }},
        // The span-4 radix-4 stage of 16 points: the block at offset 4 takes W16^2.
        {"radix-4 span 4", 4, 4, []() -> const ComplexFloat* { return getTwiddleGroups(4) + 4; }},
        // The combining stage of 2048 points: W2048^1 from the main table.
        {"combine 2048", 11, 1024, []() -> const ComplexFloat* { return getTwiddleGroups(11) + 1; }},
        // The first combining stage of 32768 points: W2048^1 = V^8 from the appendix.
        {"combine 32768", 15, 1024, []() -> const ComplexFloat* { return getTwiddleGroups(15) + 8192 + 8; }},
    };
    for (const auto& c : cases) {
        const ComplexFloat w = *c.twiddle();
        const long double wvRe = static_cast<long double>(w.re) * v,
                          wvIm = static_cast<long double>(w.im) * v;
        std::vector<ComplexFloat> z(size_t{1} << c.n, {0.0f, 0.0f});
        z[0] = {-static_cast<float>(wvRe), -static_cast<float>(wvIm)};
        z[c.at] = {v, 0.0f};
        complexFft(z.data(), 1 << c.n, 1, getTwiddleGroups(c.n));
        EXPECT_NE(residual(wvRe), 0.0f) << c.stage;
        EXPECT_EQ(bits(z[1].re), bits(residual(wvRe))) << c.stage;
        EXPECT_EQ(bits(z[1].im), bits(residual(wvIm))) << c.stage;
    }
}

// The combining stages alone, from every block span 1 .. 1024 up to a block of `size`
// points: each block of `span` points holds the transform of its decimated subsequence,
// as the kernels would leave it, and the stages must give the transform of all points.
// fullSize picks the table: the main one, or the 16384-point appendix of a larger one.
TEST_F(FftEngine, CombiningStagesJoinBlocksOfEverySpan) {
    const struct { int sizeOrder, fullOrder; } layouts[] = {{11, 11}, {11, 14}, {11, 16}, {9, 15}};
    for (const auto& layout : layouts) {
        const size_t size = size_t{1} << layout.sizeOrder;
        const std::vector<ComplexFloat> input = randomPoints(size, 500 + layout.sizeOrder);
        for (int spanOrder = 0; spanOrder <= 10 && spanOrder < layout.sizeOrder; ++spanOrder) {
            const size_t span = size_t{1} << spanOrder, blocks = size / span;
            const int blockOrder = layout.sizeOrder - spanOrder;
            for (int32_t sign : {1, -1}) {
                // Block j holds the transform of input[r + blocks m], r the reversal of j.
                std::vector<ComplexFloat> z(size + 8, {-7.0f, 7.0f});
                for (size_t j = 0; j < blocks; ++j) {
                    std::vector<LongComplex> sub(span);
                    const size_t r = reversed(j, blockOrder);
                    for (size_t m = 0; m < span; ++m)
                        sub[m] = {input[r + blocks * m].re, input[r + blocks * m].im};
                    const std::vector<LongComplex> part = directDft(sub, sign);
                    for (size_t k = 0; k < span; ++k)
                        z[j * span + k] = {static_cast<float>(part[k].re), static_cast<float>(part[k].im)};
                }
                radix2CombineStages(z.data(), static_cast<int32_t>(size), static_cast<int32_t>(span),
                                    getTwiddleGroups(layout.fullOrder), 1 << layout.fullOrder, sign);
                const std::vector<long double> ref = interleaved(referenceFft(widened(input), sign));
                EXPECT_LE(rmsRelativeError(&z[0].re, ref), bound(layout.sizeOrder))
                    << "size " << size << " span " << span << " fullSize 2^" << layout.fullOrder << " sign "
                    << sign;
                for (size_t i = size; i < size + 8; ++i) {
                    ASSERT_EQ(z[i].re, -7.0f) << "written past the data, span " << span;
                    ASSERT_EQ(z[i].im, 7.0f) << "written past the data, span " << span;
                }
            }
        }
    }
}
