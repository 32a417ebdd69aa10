// The real and CCS transforms: against long double transforms, round trips, exact
// small cases, the flags, the order of the checks and the table-memory failure paths.
#include <math.h>
#include <stdint.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "buffers.h"
#include "cache.h"
#include "core/memory.h"
#include "deathtests.h"
#include "fft/tables.h"
#include "fftref.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Numeric tests build a random signal or spectrum, transform a guarded copy in place and compare
// it with a long double result computed another way; inputs carry NaN wherever a transform must
// not read. The remaining tests watch two side effects, the reports a call leaves and the text
// that cacheState() gives for the cached tables, which tablesOf() predicts from the order and the
// transform family. The cache outlives a call, so tests that need a known starting state release
// it or request tables first. Injected allocation failures also persist until failAllocations(0,
// 0), so each test that arms them disarms them before checking results.
class Fft : public FftCacheTest {};

using Transform = void(VANTOREL_CALL*)(float*, int32_t, int32_t);

// The largest relative error of rounding once to the nearest float, used as the unit for the error
// bounds.
constexpr double kEps = 5.9604644775390625e-08;  // 2^-24
// If a transform did arithmetic on this value, the NaN would spread into the output, and a NaN
// error fails EXPECT_LE. Since a NaN never equals itself, checks that it survived compare bit
// patterns.
constexpr uint32_t kJunk = 0x7FC0BEEFu;          // a quiet NaN where nothing may be read

// rms relative error bound for an order: measured errors stay below 2 eps up to order 22.
double bound(int order) { return kEps * (2.0 + 0.5 * order); }

// The fixed seed makes a failing case repeatable; callers add the order to a base so that orders
// get different data.
std::vector<float> randomSignal(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = u(gen);
    return x;
}

// N real samples give N/2 + 1 complex bins, hence N + 2 floats: order 3 needs 10. Order 0 is
// special because bin 0 is its only bin, so two floats hold the whole spectrum.
size_t bufferSize(int order) { return order == 0 ? 2 : (size_t{1} << order) + 2; }

// A CCS buffer of random bins with junk in the two imaginary parts that are never read.
std::vector<float> randomCcs(int order, uint32_t seed) {
    std::vector<float> y = randomSignal(bufferSize(order), seed);
    y[1] = fromBits(kJunk);
    // At order 0 the buffer has two floats, so y[1] is already the last one. From order 1 on this
    // is the imaginary part of bin N/2, which is zero in the spectrum of a real signal.
    if (order > 0) y[y.size() - 1] = fromBits(kJunk);
    return y;
}

// The spectrum with every value conjugated and scaled by `scale`.
std::vector<LongComplex> conjugated(std::vector<LongComplex> s, long double scale) {
    // For a real signal, the sum with the opposite exponent sign is the conjugate of the forward
    // sum, so one reference spectrum serves both directions.
    for (LongComplex& v : s) v = {v.re * scale, -v.im * scale};
    return s;
}

// Runs one transform on a guarded copy of `input` at `offset` floats past alignment.
GuardedBuffer run(Transform fn, const std::vector<float>& input, int order, int32_t flags, size_t offset) {
    GuardedBuffer buf(bufferSize(order), offset);
    buf.fill(input);
    fn(buf.data(), order, flags);
    return buf;
}

// The real signal, forward and inverse, scaled and not, against the spectrum `X` of x.
void checkRealFft(const std::vector<float>& x, int order, const std::vector<LongComplex>& X) {
    // X must be the unscaled forward spectrum of x; the inverse rows get their factor of 1/N here.
    const size_t N = size_t{1} << order;
    std::vector<float> input = x;
    input.resize(bufferSize(order), fromBits(kJunk));  // floats N and N + 1 are output only
    const long double invN = 1.0L / N;
    const struct {
        int32_t flags;
        std::vector<long double> want;
    } rows[] = {
        {FftForward, ccsOf(X)},
        {FftInverse, ccsOf(conjugated(X, invN))},
        {FftInverse | FftNoScale, ccsOf(conjugated(X, 1.0L))},
    };
    for (const auto& row : rows) {
        // The offset changes with the order, so that buffers start at different distances from
        // alignment. The CCS check uses order + 1, which gives the same order another offset
        // there.
        GuardedBuffer buf = run(zelsRealFft, input, order, row.flags, order % 4);
        EXPECT_LE(rmsRelativeError(buf.data(), row.want), bound(order)) << order << " flags " << row.flags;
        // Comparing bits demands +0. A float comparison would also accept -0, which conjugating a
        // zero for the inverse direction would produce.
        EXPECT_EQ(bits(buf[1]), 0u) << order;
        if (order > 0) {
            EXPECT_EQ(bits(buf[N + 1]), 0u) << order;
        }
        EXPECT_TRUE(buf.guardIntact()) << order;
    }
}

// A CCS spectrum y, forward and inverse, against the full sums `ySum` = sum Y e^(-...).
void checkCcsFft(const std::vector<float>& y, int order, const std::vector<LongComplex>& ySum) {
    const size_t N = size_t{1} << order;
    // Y is completed to a conjugate-symmetric spectrum, so its sums are real and only the re parts
    // are kept.
    std::vector<long double> forward(N), inverse(N);
    for (size_t n = 0; n < N; ++n) {
        forward[n] = ySum[n].re;
        // With N = 4, sample 1 comes from sum 3 and sample 3 from sum 1; the modulo maps sample 0
        // to itself instead of to index 4. The division by N is the scaling that FftInverse
        // applies by default.
        inverse[n] = ySum[(N - n) % N].re / N;  // the + exponent reads the sums backwards
    }
    const struct {
        int32_t flags;
        std::vector<long double> want;
    } rows[] = {{FftForward, forward}, {FftInverse, inverse}};
    for (const auto& row : rows) {
        GuardedBuffer buf = run(zelsCcsFft, y, order, row.flags, (order + 1) % 4);
        EXPECT_LE(rmsRelativeError(buf.data(), row.want), bound(order)) << order << " flags " << row.flags;
        if (order > 0) {
            // The output is N real samples, so the last bin's two floats lie beyond it and must
            // keep their input bits, the NaN included.
            EXPECT_EQ(bits(buf[N]), bits(y[N])) << order;
            EXPECT_EQ(bits(buf[N + 1]), kJunk) << order;
        }
        EXPECT_TRUE(buf.guardIntact()) << order;
    }
}

// FftNoScale gives exactly N times the scaled inverse, and changes nothing forward.
void checkNoScale(Transform fn, const std::vector<float>& input, int order) {
    // The real transform writes the two extra floats as well, while the CCS transform writes N
    // samples only.
    const size_t count = fn == zelsRealFft ? bufferSize(order) : (size_t{1} << order);
    // N is a power of two, so 1/N is exact as a float and multiplying by it changes just the
    // exponent for values in the normal range. That is why the results can be compared bit for
    // bit, without a tolerance.
    const float invN = static_cast<float>(1.0 / (size_t{1} << order));
    GuardedBuffer scaled = run(fn, input, order, FftInverse, 0);
    GuardedBuffer unscaled = run(fn, input, order, FftInverse | FftNoScale, 0);
    GuardedBuffer forward = run(fn, input, order, FftForward, 0);
    GuardedBuffer forwardNoScale = run(fn, input, order, FftForward | FftNoScale, 0);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(bits(unscaled[i] * invN), bits(scaled[i])) << order << " " << i;
        ASSERT_EQ(bits(forwardNoScale[i]), bits(forward[i])) << order << " " << i;
    }
}

// Gives the cacheState() text expected when the tables of one order are the sole contents of the
// cache. Orders 0 and 1 need none, so tablesOf(0, ...) also serves as the text of an empty cache.
std::string tablesOf(int order, bool real) {
    if (order < 2) return "lists - large - groups - split - merge -";
    // A real transform of 2^order points runs a complex one of half the length, hence lists and
    // groups go by order - 1. Above 10 a large table joins groups of order 10: real order 11 gives
    // "lists 10 large - groups 10 split 11 merge -", and order 12 gives "lists 11 large 11 groups
    // 10 split 12 merge -".
    const int n = order - 1;
    const std::string o = std::to_string(order), c = std::to_string(n);
    return "lists " + c + " large " + (n > 10 ? c : "-") + " groups " + (n > 10 ? "10" : c) + " split " +
           (real ? o : "-") + " merge " + (real ? "-" : o);
}

}  // namespace

TEST_F(Fft, SmallOrdersMatchTheDirectDft) {
    // The range passes order 12, the first that needs a large table.
    for (int order = 0; order <= 12; ++order) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = randomSignal(N, 10 + order);
        checkRealFft(x, order, directDft(fromReal(x.data(), N), 1));
        const std::vector<float> y = randomCcs(order, 50 + order);
        checkCcsFft(y, order, directDft(fromCcs(y.data(), N), 1));
        checkNoScale(zelsRealFft, x, order);
        checkNoScale(zelsCcsFft, y, order);
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, LargeOrdersMatchTheReferenceFft) {
    for (int order : {14, 17, 20, 22}) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = randomSignal(N, 20 + order);
        checkRealFft(x, order, referenceFft(fromReal(x.data(), N), 1));
        const std::vector<float> y = randomCcs(order, 60 + order);
        checkCcsFft(y, order, referenceFft(fromCcs(y.data(), N), 1));
        // Drops the tables of this order, so that those of the big transforms do not pile up in
        // memory.
        releaseAllFftTables();
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, RoundTripsReturnTheSignal) {
    for (int order = 0; order <= 16; ++order) {
        const size_t N = size_t{1} << order;
        const std::vector<float> x = randomSignal(N, 30 + order);
        const std::vector<long double> want(x.begin(), x.end());
        // Either direction may come first: the two calls use opposite exponents, and exactly one
        // of them is the inverse that applies 1/N. The CCS call reads the spectrum that the real
        // call left in the same buffer.
        for (int32_t first : {FftForward, FftInverse}) {
            GuardedBuffer buf(bufferSize(order), order % 3);
            buf.fill(x);
            zelsRealFft(buf.data(), order, first);
            zelsCcsFft(buf.data(), order, first == FftForward ? FftInverse : FftForward);
            EXPECT_LE(rmsRelativeError(buf.data(), want), bound(order)) << order << " first " << first;
            EXPECT_TRUE(buf.guardIntact());
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, ExactResultsOfTheSmallestOrders) {
    const float J = fromBits(kJunk);
    // The inputs are small integers or halves, so every result is exact and bits can be compared.
    // For {1, 2, 3, 4}, bin 0 is 10, bin 1 is (1 - 3) + (4 - 2)i = -2 + 2i and bin 2 is 1 - 2 + 3
    // - 4 = -2. Running the CCS transform forward on that spectrum gives 4 times the signal read
    // backwards: 4, 16, 12, 8.
    const struct {
        Transform fn;
        int order;
        int32_t flags;
        std::vector<float> in, out;
    } rows[] = {
        {zelsRealFft, 0, FftForward, {-3.5f, J}, {-3.5f, 0.0f}},
        {zelsRealFft, 0, FftInverse, {-3.5f, J}, {-3.5f, 0.0f}},
        {zelsCcsFft, 0, FftInverse, {-3.5f, J}, {-3.5f, J}},
        {zelsRealFft, 1, FftForward, {3.0f, 5.0f, J, J}, {8.0f, 0.0f, -2.0f, 0.0f}},
        {zelsRealFft, 1, FftInverse, {3.0f, 5.0f, J, J}, {4.0f, 0.0f, -1.0f, 0.0f}},
        {zelsCcsFft, 1, FftInverse, {8.0f, J, -2.0f, J}, {3.0f, 5.0f, -2.0f, J}},
        {zelsCcsFft, 1, FftForward, {8.0f, J, -2.0f, J}, {6.0f, 10.0f, -2.0f, J}},
        // Two complex points, no twiddles; the forward split only conjugates bin 1.
        {zelsRealFft, 2, FftForward, {1, 2, 3, 4, J, J}, {10, 0, -2, 2, -2, 0}},
        {zelsRealFft, 2, FftInverse, {1, 2, 3, 4, J, J}, {2.5f, 0, -0.5f, -0.5f, -0.5f, 0}},
        {zelsCcsFft, 2, FftInverse, {10, J, -2, 2, -2, J}, {1, 2, 3, 4, -2, J}},
        {zelsCcsFft, 2, FftForward, {10, J, -2, 2, -2, J}, {4, 16, 12, 8, -2, J}},
        {zelsCcsFft, 2, FftInverse | FftNoScale, {10, J, -2, 2, -2, J}, {4, 8, 12, 16, -2, J}},
    };
    for (const auto& row : rows) {
        std::vector<float> v = row.in;
        row.fn(v.data(), row.order, row.flags);
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(bits(v[i]), bits(row.out[i]))
                << "order " << row.order << " flags " << row.flags << " @" << i;
    }
    // A constant: everything in bin 0.
    for (int32_t flags : {FftForward, FftInverse}) {
        // 16 samples plus the two output floats. Those two start as ones also, so the loop below
        // shows that they were overwritten.
        std::vector<float> v(18, 1.0f);
        zelsRealFft(v.data(), 4, flags);
        EXPECT_EQ(v[0], flags == FftForward ? 16.0f : 1.0f);
        for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(fabsf(v[i]), 1e-6f) << i;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, ChecksComeInOrderAndLeaveTheSamplesAlone) {
    // Sized for order 5, 32 + 2 floats. The rows of order 12 can pass this short buffer because
    // they end before any sample is touched.
    const std::vector<float> input = randomSignal(34, 7);
    for (Transform fn : {zelsRealFft, zelsCcsFft}) {
        const bool real = fn == zelsRealFft;
        const std::string name = real ? "zelsRealFft" : "zelsCcsFft";
        auto report = [&](int32_t status, const char* message) {
            return std::vector<Report>{{status, name, message, "zelffts"}};
        };
        const std::vector<Report> none;
        const std::string empty = tablesOf(0, real);
        // The sequence is order range, tables, end of the call for FftInitOnly, samps, then
        // direction flags. The tables column shows how far a call got: a bad order leaves the
        // cache empty, a null samps at order 5 leaves its tables built. The row {true, 1, 0}
        // breaks two rules and reports samps, so that check precedes the flags. FftFreeTables goes
        // before all of it, even with order -1 and FftInitOnly set.
        const struct {
            bool nullSamps;
            int32_t order, flags;
            std::vector<Report> reports;
            std::string tables;
        } rows[] = {
            {false, -1, FftForward, report(StatusBadArgument, "order<0"), empty},
            {true, INT32_MIN, FftInitOnly | 3, report(StatusBadArgument, "order<0"), empty},
            {false, 32, FftForward, report(StatusBadArgument, "order>31"), empty},
            {true, INT32_MAX, 0, report(StatusBadArgument, "order>31"), empty},
            {true, 5, FftForward, report(StatusBadArgument, "samps==0"), tablesOf(5, real)},
            {true, 1, 0, report(StatusBadArgument, "samps==0"), empty},
            {false, 5, 3, report(StatusBadArgument, "(flags & 1) && (flags & 2)"), tablesOf(5, real)},
            {false, 5, 0, report(StatusBadArgument, "(flags & 1)==0 && (flags & 2)==0"), tablesOf(5, real)},
            {false, 0, FftNoScale, report(StatusBadArgument, "(flags & 1)==0 && (flags & 2)==0"), empty},
            {false, 12, 0x7FFFFF83, report(StatusBadArgument, "(flags & 1) && (flags & 2)"),
             tablesOf(12, real)},
            // The table request comes before the samples are looked at, and ends the call.
            {true, 5, FftInitOnly, none, tablesOf(5, real)},
            {true, 12, FftInitOnly | 3, none, tablesOf(12, real)},
            {true, 1, FftInitOnly, none, empty},
            // Releasing checks nothing.
            {true, 40, FftFreeTables | 3, none, empty},
            {true, INT32_MIN, FftFreeTables, none, empty},
            {true, -1, FftFreeTables | FftInitOnly, none, empty},
        };
        for (const auto& row : rows) {
            // Starting from an empty cache ties the tables found afterwards to this one call.
            releaseAllFftTables();
            clearReports();
            std::vector<float> v = input;
            fn(row.nullSamps ? nullptr : v.data(), row.order, row.flags);
            EXPECT_EQ(reports(), row.reports) << name << " order " << row.order << " flags " << row.flags;
            EXPECT_EQ(cacheState(), row.tables) << name << " order " << row.order << " flags " << row.flags;
            for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bits(v[i]), bits(input[i])) << name << " " << i;
        }
    }
}

TEST_F(Fft, EachFamilyFreesItsOwnTables) {
    zelsRealFft(nullptr, 9, FftInitOnly);
    zelsCcsFft(nullptr, 9, FftInitOnly);
    zelsRealFft(nullptr, 13, FftInitOnly);
    // Both order 9 requests share list 8 and groups 8; just the split and merge tables are per
    // family.
    EXPECT_EQ(cacheState(), "lists 8,12 large 12 groups 8,10 split 9,13 merge 9");
    zelsRealFft(nullptr, 9, FftFreeTables);
    // Freeing through one family also drops the shared list and groups of that order, although
    // merge 9 of the other family is still cached.
    EXPECT_EQ(cacheState(), "lists 12 large 12 groups 10 split 13 merge 9");
    zelsCcsFft(nullptr, 13, FftFreeTables);  // the split table of order 13 stays
    EXPECT_EQ(cacheState(), "lists - large - groups - split 13 merge 9");
    zelsCcsFft(nullptr, 9, FftFreeTables);
    zelsRealFft(nullptr, 13, FftFreeTables);
    EXPECT_EQ(cacheState(), "lists - large - groups - split - merge -");
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, TablesOfEveryOrderUpTo22AreBuiltAndReleased) {
    for (int order = 0; order <= 22; ++order) {
        for (Transform fn : {zelsRealFft, zelsCcsFft}) {
            fn(nullptr, order, FftInitOnly);
            EXPECT_EQ(cacheState(), tablesOf(order, fn == zelsRealFft)) << order;
            fn(nullptr, order, FftFreeTables);
            // The expected text is that of an empty cache, whichever family made the request.
            EXPECT_EQ(cacheState(), tablesOf(0, true)) << order;
        }
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Fft, ASecondTableRequestAfterReleasingTheCache) {
    const std::vector<float> x = randomSignal(8194, 3);
    // Allocations per attempt: order 9 takes groups (block, sines), split (block, sines),
    // list; order 13 takes groups 10, large 12, split (two each) and the list.
    const struct {
        // Skip counts the allocations that still succeed, count those that then fail. For order 9
        // the numbers from 0 are groups 0 and 1, split or merge 2 and 3, list 4, so skip 3 hits
        // the merge table's sines. A single failure is recovered by the second attempt; the rows
        // with false leave no attempt that can finish.
        Transform fn;
        int order;
        int32_t skip, count;
        bool succeeds;
    } rows[] = {
        {zelsRealFft, 9, 0, 1, true},   // the group table
        {zelsRealFft, 9, 4, 1, true},   // the list
        {zelsCcsFft, 9, 3, 1, true},    // the merge table's sines
        {zelsRealFft, 13, 2, 1, true},  // the large table
        {zelsRealFft, 9, 0, 1000, false},
        {zelsRealFft, 9, 4, 6, false},  // the list, then all of the second attempt
        {zelsCcsFft, 13, 6, 7, false},
        {zelsRealFft, 31, 0, 1000, false},
        // Without injected failures too: the tables of order 31 do not fit a library block.
        {zelsRealFft, 31, 0, 0, false},
        {zelsCcsFft, 31, 0, 0, false},
    };
    for (const auto& row : rows) {
        const std::string name = row.fn == zelsRealFft ? "zelsRealFft" : "zelsCcsFft";
        // A buffer of order 31 would take 8 GiB, so those rows request tables only and pass null
        // samples.
        const size_t size = row.order == 31 ? 0 : bufferSize(row.order);
        std::vector<float> input(x.begin(), x.begin() + size), want = input;
        // The expected output is computed while memory is still available. For failing rows, want
        // stays equal to the input, so the last loop then checks that a failed call left the
        // samples untouched.
        if (row.succeeds) row.fn(want.data(), row.order, FftForward);
        // Tables of other orders are in the cache when the request fails.
        releaseAllFftTables();
        // These tables must be gone afterwards in both outcomes: the retry empties the whole
        // cache, not just the order asked for, and a failed request leaves nothing behind.
        zelsRealFft(nullptr, 5, FftInitOnly);
        zelsCcsFft(nullptr, 7, FftInitOnly);
        clearReports();
        failAllocations(row.skip, row.count);
        std::vector<float> v = input;
        row.fn(row.order == 31 ? nullptr : v.data(), row.order, row.order == 31 ? FftInitOnly : FftForward);
        failAllocations(0, 0);
        if (row.succeeds) {
            EXPECT_TRUE(reports().empty()) << name << " " << row.order;
            EXPECT_EQ(cacheState(), tablesOf(row.order, row.fn == zelsRealFft)) << name << " " << row.order;
        } else {
            EXPECT_EQ(reports(),
                      (std::vector<Report>{{StatusNoMemory, name, "No working Twd memory", "zelffts"}}))
                << row.order;
            EXPECT_EQ(cacheState(), tablesOf(0, true)) << name << " " << row.order;
        }
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bits(v[i]), bits(want[i])) << name << " " << i;
    }
}

TEST_F(Fft, OrdersWhoseTablesCannotExistFailBeforeAllocating) {
    // Four prepared allocation failures, as many as two attempts of order 6 meet: a request
    // of order 30 or 31 must leave them all to the next request, which then reports, instead
    // of spending some on the other tables of its order first.
    for (int order : {30, 31}) {
        for (Transform fn : {zelsRealFft, zelsCcsFft}) {
            const std::string name = fn == zelsRealFft ? "zelsRealFft" : "zelsCcsFft";
            zelsRealFft(nullptr, 5, FftInitOnly);
            clearReports();
            failAllocations(0, 4);
            fn(nullptr, order, FftInitOnly);
            // The order 5 tables cached above are gone, so even a request that cannot succeed
            // empties the cache.
            EXPECT_EQ(cacheState(), tablesOf(0, true)) << name << " " << order;
            zelsRealFft(nullptr, 6, FftInitOnly);
            failAllocations(0, 0);
            // Two reports prove that order 6 met all four failures. Had the first call used some
            // of them, the second attempt of order 6 could have succeeded and its report would be
            // absent.
            EXPECT_EQ(reports(), (std::vector<Report>{
                                     {StatusNoMemory, name, "No working Twd memory", "zelffts"},
                                     {StatusNoMemory, "zelsRealFft", "No working Twd memory", "zelffts"}}))
                << name << " " << order;
        }
    }
}

TEST_F(Fft, ATransformWithItsTablesCachedAllocatesNothing) {
    // Orders 3 and 9 work from the group tables alone, order 16 also from a large table.
    for (int order : {3, 9, 16}) {
        for (Transform fn : {zelsRealFft, zelsCcsFft}) {
            const std::vector<float> x = randomSignal(bufferSize(order), order);
            std::vector<float> want = x, v = x;
            // Besides giving the expected result, this call fills the cache for the one below.
            fn(want.data(), order, FftInverse);
            // With this many failures armed, an allocation in the next call would meet one, and a
            // failed table request would empty the cache and report.
            failAllocations(0, 1000);
            fn(v.data(), order, FftInverse);
            failAllocations(0, 0);
            EXPECT_TRUE(reports().empty());
            for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(bits(v[i]), bits(want[i])) << order << " " << i;
        }
    }
}

// Uses no fixture, so the library keeps its default reaction to a failed check. The pattern "^$"
// requires that nothing is written to stderr before the process exits with code 1.
TEST(FftDefaultMode, AFailedCheckEndsTheProcessSilently) {
    chooseDeathTestStyle();
    // Six floats are a full buffer for order 2, so both calls get a valid pointer and fail on the
    // order or the flags alone.
    float v[6] = {};
    EXPECT_EXIT(zelsRealFft(v, -1, FftForward), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(zelsCcsFft(v, 2, FftForward | FftInverse), ::testing::ExitedWithCode(1), "^$");
}
