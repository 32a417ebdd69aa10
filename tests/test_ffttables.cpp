// The FFT table cache: sine, twiddle, split and merge tables against long double values,
// the bit-reversal lists against their definition, and the life cycle of the cache.
#include <math.h>
#include <stdint.h>

#include <vector>

#include "buffers.h"
#include "cache.h"
#include "core/memory.h"
#include "fft/tables.h"
#include "fftref.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

class FftTables : public FftCacheTest {};

// e^(-2 pi i m/L), exact at the multiples of a quarter turn.
LongComplex root(int64_t m, int64_t L) {
    m %= L;
    if ((4 * m) % L == 0) {
        const LongComplex quarter[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        return quarter[4 * m / L];
    }
    const long double angle = kTwoPi * m / L;
    return {cosl(angle), -sinl(angle)};
}

// The spacing of floats at the magnitude of x (0 for x = 0).
long double floatSpacing(long double x) {
    if (x == 0.0L) return 0.0L;
    int e;
    frexpl(fabsl(x), &e);
    return ldexpl(1.0L, e - 24);
}

// The float nearest to the exact value (within `slack` more); an exact zero must be a zero.
// The 1e-15 covers values within double rounding of a midpoint between two floats. Being
// the nearest float makes the tables alike on every platform, whatever its libm.
::testing::AssertionResult nearFloat(float got, long double exact, long double slack = 0.0L) {
    if (fabsl(got - exact) <= 0.5L * floatSpacing(exact) + slack + 1e-15L * fabsl(exact))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << static_cast<double>(exact);
}

::testing::AssertionResult nearRoot(const ComplexFloat& got, int64_t m, int64_t L) {
    const LongComplex w = root(m, L);
    auto re = nearFloat(got.re, w.re), im = nearFloat(got.im, w.im);
    if (re && im) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "W^" << m << " of " << L << ": " << (re ? im : re).message();
}

// The (n-2)-bit reversal list written out from its definition.
std::vector<int32_t> expectedList(int n) {
    const int32_t B = 1 << (n - 2);
    auto reverse = [&](int32_t i) {
        int32_t r = 0;
        for (int b = 0; b < n - 2; ++b) r |= ((i >> b) & 1) << (n - 3 - b);
        return r;
    };
    std::vector<int32_t> list;
    for (int32_t i = 1; i < B; ++i)
        if (reverse(i) > i) list.insert(list.end(), {4 * i, 4 * reverse(i)});
    list.push_back(0);
    for (int32_t i = B - 1; i >= 1; --i)
        if (reverse(i) == i) list.push_back(4 * i);
    list.push_back(0);
    return list;
}

}  // namespace

TEST_F(FftTables, SineQuarterTablesMatchLongDouble) {
    for (int n : {0, 1, 2, 3, 4, 5, 8, 11, 14, 20}) {
        float* s = buildSineQuarterTable(n);
        ASSERT_NE(s, nullptr) << n;
        const int64_t L = int64_t{1} << n, Q = L / 4;
        for (int64_t i = 0; i <= Q; ++i)
            ASSERT_TRUE(nearFloat(s[i], L >= 4 ? -root(i, L).im : 0.0L)) << n << " s[" << i << "]";
        EXPECT_EQ(bits(s[0]), 0u) << n;
        libFree(s);
    }
    EXPECT_EQ(buildSineQuarterTable(-1), nullptr);
    EXPECT_EQ(buildSineQuarterTable(31), nullptr);  // 2^29 + 1 floats exceed a 32-bit byte count
}

TEST_F(FftTables, GroupsOfOrderTwoKeepTheSignsOfTheirZeros) {
    const ComplexFloat* g = getTwiddleGroups(2);
    ASSERT_NE(g, nullptr);
    const uint32_t one = 0x3F800000u, minusOne = 0xBF800000u, zero = 0u, minusZero = 0x80000000u;
    const uint32_t want[12] = {one,  minusZero, one,      minusZero, one,       minusZero,
                               zero, minusOne,  minusOne, minusZero, minusZero, one};
    const float* f = reinterpret_cast<const float*>(g);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bits(f[i]), want[i]) << i;
}

TEST_F(FftTables, GroupTablesHoldThreePowersPerGroup) {
    for (int n = 2; n <= 10; ++n) {
        const ComplexFloat* g = getTwiddleGroups(n);
        ASSERT_NE(g, nullptr) << n;
        const int32_t L = 1 << n, Q = L / 4;
        for (int32_t j = 0; j <= Q; ++j) {
            for (int p = 1; p <= 3; ++p) {
                const int32_t m = p * j;
                const ComplexFloat w = g[3 * j + p - 1];
                ASSERT_TRUE(nearRoot(w, m, L)) << "order " << n;
                // Zero parts: +0 at a quarter turn, -0 at none, a half and three quarters.
                if (m == 0 || m == 2 * Q) {
                    ASSERT_EQ(bits(w.im), 0x80000000u) << n << " W^" << m;
                } else if (m == Q) {
                    ASSERT_EQ(bits(w.re), 0u) << n << " W^" << m;
                } else if (m == 3 * Q) {
                    ASSERT_EQ(bits(w.re), 0x80000000u) << n << " W^" << m;
                }
            }
        }
    }
    // Orders 0 and 1 get a table too, though no transform reads it.
    EXPECT_NE(getTwiddleGroups(0), nullptr);
    EXPECT_NE(getTwiddleGroups(1), nullptr);
}

TEST_F(FftTables, LargeTablesHoldAQuarterCircleAndFromOrder15TheAppendix) {
    for (int n : {11, 14, 15, 16, 19}) {
        const ComplexFloat* w = getTwiddleGroups(n);
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(w, getLargeTwiddles(n));
        const int32_t L = 1 << n, Q = L / 4;
        for (int32_t i = 0; i < Q; ++i) ASSERT_TRUE(nearRoot(w[i], i, L)) << "order " << n;
        EXPECT_EQ(bits(w[0].im), 0x80000000u);
        if (n < 15) continue;
        const int32_t t = L / 16384;
        for (int32_t i = 0; i < 4096; ++i) {
            ASSERT_TRUE(nearRoot(w[Q + i], i, 16384)) << "order " << n << " appendix";
            // The same sines as the main entry of the same angle, so the same bits.
            ASSERT_EQ(bits(w[Q + i].re), bits(w[t * i].re)) << n << " " << i;
            ASSERT_EQ(bits(w[Q + i].im), bits(w[t * i].im)) << n << " " << i;
        }
    }
}

TEST_F(FftTables, TwiddlesAboveOrderTenGoThroughTheOrderTenGroups) {
    ASSERT_NE(getTwiddleGroups(11), nullptr);
    EXPECT_EQ(cacheState(), "lists - large 11 groups 10 split - merge -");
    ASSERT_NE(getTwiddleGroups(13), nullptr);
    EXPECT_EQ(cacheState(), "lists - large 11,13 groups 10 split - merge -");
    freeTwiddleGroups(11);
    EXPECT_EQ(cacheState(), "lists - large 13 groups - split - merge -");
    // Without the order-10 groups no large table is handed out.
    failAllocations(0, 1);
    EXPECT_EQ(getTwiddleGroups(13), nullptr);
    EXPECT_EQ(cacheState(), "lists - large 13 groups - split - merge -");
    EXPECT_EQ(getTwiddleGroups(13), getLargeTwiddles(13));
    EXPECT_EQ(cacheState(), "lists - large 13 groups 10 split - merge -");
}

TEST_F(FftTables, BitReversalListsFollowTheirTwoPartFormat) {
    const struct {
        int n;
        std::vector<int32_t> words;
    } rows[] = {
        {2, {0, 0}},
        {3, {0, 4, 0}},
        {4, {4, 8, 0, 12, 0}},
        {5, {4, 16, 12, 24, 0, 28, 20, 8, 0}},
    };
    for (const auto& row : rows) {
        const int32_t* list = getBitReversalList(row.n);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::vector<int32_t>(list, list + row.words.size()), row.words) << row.n;
    }
    for (int n = 2; n <= 18; ++n) {
        const int32_t* list = getBitReversalList(n);
        ASSERT_NE(list, nullptr);
        const std::vector<int32_t> want = expectedList(n);
        ASSERT_EQ(want.size(), (size_t{1} << (n - 2)) + 1);
        ASSERT_EQ(std::vector<int32_t>(list, list + want.size()), want) << n;
    }
    EXPECT_NE(getBitReversalList(0), nullptr);
    EXPECT_NE(getBitReversalList(1), nullptr);
}

TEST_F(FftTables, SplitAndMergeTablesMatchLongDouble) {
    for (int order : {2, 3, 4, 5, 9, 12, 17}) {
        const float* split = getRealSplitTable(order);
        const ComplexFloat* merge = getCcsMergeTable(order);
        ASSERT_NE(split, nullptr);
        ASSERT_NE(merge, nullptr);
        const int32_t N = 1 << order, Q = N / 4;
        for (int32_t i = 0; i < Q; ++i) {
            const LongComplex w = root(i, N);  // (cos, -sin)
            ASSERT_TRUE(nearFloat(split[2 * i], 0.5L * w.re)) << order << " a" << i;
            // b = 0.5 - 0.5 s[i] from the stored sine, whose rounding the difference keeps.
            ASSERT_TRUE(nearFloat(split[2 * i + 1], 0.5L + 0.5L * w.im, 0.5L * floatSpacing(w.im)))
                << order << " b" << i;
            ASSERT_TRUE(nearRoot(merge[i], i, N)) << order;
        }
        EXPECT_EQ(bits(merge[0].im), 0x80000000u);
    }
    for (int order : {0, 1}) {
        EXPECT_NE(getRealSplitTable(order), nullptr);
        EXPECT_NE(getCcsMergeTable(order), nullptr);
    }
}

TEST_F(FftTables, ASecondRequestReturnsTheSameBlockWithoutAllocating) {
    const void* first[] = {getTwiddleGroups(6),   getTwiddleGroups(12), getLargeTwiddles(16),
                           getBitReversalList(6), getRealSplitTable(7), getCcsMergeTable(7)};
    for (const void* t : first) ASSERT_NE(t, nullptr);
    failAllocations(0, 1000);
    const void* again[] = {getTwiddleGroups(6),   getTwiddleGroups(12), getLargeTwiddles(16),
                           getBitReversalList(6), getRealSplitTable(7), getCcsMergeTable(7)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again[i], first[i]) << i;
    EXPECT_EQ(cacheState(), "lists 6 large 12,16 groups 6,10 split 7 merge 7");
}

TEST_F(FftTables, FreeReleaseAllAndRebuild) {
    ASSERT_NE(getTwiddleGroups(5), nullptr);
    ASSERT_NE(getBitReversalList(5), nullptr);
    ASSERT_NE(getRealSplitTable(6), nullptr);
    ASSERT_NE(getCcsMergeTable(6), nullptr);
    ASSERT_NE(getTwiddleGroups(15), nullptr);
    EXPECT_EQ(cacheState(), "lists 5 large 15 groups 5,10 split 6 merge 6");
    // Orders outside 0..31 are ignored by every operation.
    for (int32_t bad : {-1, 32, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(getTwiddleGroups(bad), nullptr);
        EXPECT_EQ(getLargeTwiddles(bad), nullptr);
        EXPECT_EQ(getBitReversalList(bad), nullptr);
        EXPECT_EQ(getRealSplitTable(bad), nullptr);
        EXPECT_EQ(getCcsMergeTable(bad), nullptr);
        freeTwiddleGroups(bad);
        freeLargeTwiddles(bad);
        freeBitReversalList(bad);
        freeRealSplitTable(bad);
        freeCcsMergeTable(bad);
    }
    EXPECT_EQ(cacheState(), "lists 5 large 15 groups 5,10 split 6 merge 6");
    freeRealSplitTable(6);
    freeBitReversalList(5);
    freeBitReversalList(7);  // empty slot
    EXPECT_EQ(cacheState(), "lists - large 15 groups 5,10 split - merge 6");
    freeLargeTwiddles(15);
    EXPECT_EQ(cacheState(), "lists - large - groups 5,10 split - merge 6");
    releaseAllFftTables();
    EXPECT_EQ(cacheState(), "lists - large - groups - split - merge -");
    const ComplexFloat* rebuilt = getTwiddleGroups(5);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(nearRoot(rebuilt[3 * 3], 3, 32));
    EXPECT_EQ(cacheState(), "lists - large - groups 5 split - merge -");
}

TEST_F(FftTables, AFailedRequestKeepsNothing) {
    // Each table needs its own block, then (except the lists) a temporary sine table;
    // either failing leaves the slot empty and, with the leak checker, nothing allocated.
    const struct {
        const char* what;
        const void* (*get)();
    } rows[] = {
        {"groups 7", [] { return static_cast<const void*>(getTwiddleGroups(7)); }},
        {"large 12", [] { return static_cast<const void*>(getLargeTwiddles(12)); }},
        {"large 15", [] { return static_cast<const void*>(getLargeTwiddles(15)); }},
        {"split 8", [] { return static_cast<const void*>(getRealSplitTable(8)); }},
        {"merge 8", [] { return static_cast<const void*>(getCcsMergeTable(8)); }},
        {"list 8", [] { return static_cast<const void*>(getBitReversalList(8)); }},
    };
    for (const auto& row : rows) {
        for (int32_t skip : {0, 1}) {
            failAllocations(skip, 1);
            const void* got = row.get();
            if (skip == 1 && got != nullptr) {
                // The lists need one block only: the second allocation is never made.
                EXPECT_STREQ(row.what, "list 8");
                releaseAllFftTables();
                continue;
            }
            EXPECT_EQ(got, nullptr) << row.what << " skip " << skip;
            EXPECT_EQ(cacheState(), "lists - large - groups - split - merge -") << row.what;
        }
    }
    failAllocations(0, 0);
}

TEST_F(FftTables, SizesBeyondThirtyTwoBitsFailWithoutAllocating) {
    // Quarter circles of orders 30 and 31, split and merge tables of real orders 30 and
    // 31 and the list of order 31 need more than 2^31 - 1 bytes.
    EXPECT_EQ(getLargeTwiddles(30), nullptr);
    EXPECT_EQ(getLargeTwiddles(31), nullptr);
    EXPECT_EQ(getRealSplitTable(30), nullptr);
    EXPECT_EQ(getRealSplitTable(31), nullptr);
    EXPECT_EQ(getCcsMergeTable(30), nullptr);
    EXPECT_EQ(getCcsMergeTable(31), nullptr);
    EXPECT_EQ(getBitReversalList(31), nullptr);
    EXPECT_EQ(cacheState(), "lists - large - groups - split - merge -");
}
