// The FFT kernel variants against the scalar reference, bit for bit: each variant this
// machine runs is forced in turn through the whole real and CCS transforms.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "buffers.h"
#include "cache.h"
#include "core/cpu.h"
#include "fft/kernels.h"
#include "fft/tables.h"
#if defined(VANTOREL_X86)
#include "fused_sums.h"
#endif
#include "vantorel.h"
#include "variants.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Transform = void(VANTOREL_CALL*)(float*, int32_t, int32_t);

class FftKernelsTest : public FftCacheTest {
  protected:
    void TearDown() override {
        forceFftKernels(bestIsa());
        FftCacheTest::TearDown();
    }
};

// Every fast variant of the family that this CPU runs, AVX-512 included; that one is also
// tested on its own below, so that a machine without it shows the skip.
std::vector<Isa> fftVariants() {
    std::vector<Isa> isas = fastVariants();
#if defined(VANTOREL_X86)
    if (cpuHasAvx512()) isas.push_back(Isa::Avx512);
#endif
    return isas;
}

const char* nameOf(Isa isa) { return isaName(isa); }

size_t bufferSize(int order) { return order == 0 ? 2 : (size_t{1} << order) + 2; }

std::vector<uint32_t> asPatterns(const std::vector<float>& v) {
    std::vector<uint32_t> p(v.size());
    for (size_t i = 0; i < v.size(); ++i) p[i] = bits(v[i]);
    return p;
}

// Signed zeros, subnormals and units: exact sums and differences, where the sign of a
// zero shows an operation done in another order or with a negated operand.
std::vector<uint32_t> zerosAndUnits(size_t n, uint32_t seed) {
    const uint32_t choice[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u,
                               0x007FFFFFu, 0x3F800000u, 0xBF800000u};
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(n);
    for (auto& p : out) p = choice[rng() % 7];
    return out;
}

struct DataCase {
    const char* name;
    std::vector<uint32_t> (*make)(size_t n, uint32_t seed);
};

const DataCase kData[] = {
    {"random", [](size_t n, uint32_t seed) { return asPatterns(randomFloats(n, seed)); }},
    // Magnitudes near the top of the range: the sums overflow to infinities and their
    // differences to NaN; a twiddle multiplied where the reference skips it (k = 0)
    // turns an infinity times zero into NaN.
    {"huge", [](size_t n, uint32_t seed) { return asPatterns(randomFloats(n, seed, 110, 127)); }},
    {"zeros and units", zerosAndUnits},
    // A sparse sprinkle of specials (infinities, NaN payloads, extremes) in random bits.
    {"special",
     [](size_t n, uint32_t seed) {
         std::vector<uint32_t> p = asPatterns(randomFloats(n, seed));
         const std::vector<uint32_t> special = randomPatterns(n, seed + 1);
         for (size_t i = 0; i < n; i += 37) p[i] = special[i];
         return p;
     }},
    // Only NaNs, quiet and signalling, of both signs and distinct payloads: every sum and
    // product meets two of them, so an operand taken in another order shows in the payload.
    {"nan payloads",
     [](size_t n, uint32_t seed) {
         std::mt19937 rng(seed);
         std::vector<uint32_t> p(n);
         for (auto& x : p) x = (rng() & 0x80000000u) | 0x7F800000u | (1u + rng() % 0x7FFFFFu);
         return p;
     }},
};

struct TransformCase {
    const char* name;
    Transform fn;
    int32_t flags;
};

const TransformCase kTransforms[] = {
    {"real forward", zelsRealFft, FftForward},
    {"real inverse", zelsRealFft, FftInverse},
    {"real inverse unscaled", zelsRealFft, FftInverse | FftNoScale},
    {"ccs forward", zelsCcsFft, FftForward},
    {"ccs inverse", zelsCcsFft, FftInverse},
    {"ccs inverse unscaled", zelsCcsFft, FftInverse | FftNoScale},
};

// The transform under the forced variant on a guarded copy of `input` at `offset`.
std::vector<uint32_t> runForced(Isa isa, const TransformCase& t, const std::vector<uint32_t>& input,
                                int order, size_t offset, bool* guardIntact) {
    forceFftKernels(isa);
    GuardedBuffer buf(bufferSize(order), offset);
    buf.fill(input);
    t.fn(buf.data(), order, t.flags);
    *guardIntact = buf.guardIntact();
    return buf.patterns();
}

// Index of the first word that differs, or -1. NaNs too must match bit for bit: where two
// NaNs meet, the processor returns the first operand's payload, and every variant keeps
// the operand order of the reference (WebAssembly aside, see asResult).
long firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (asResult(a[i]) != asResult(b[i])) return static_cast<long>(i);
    return -1;
}

TEST_F(FftKernelsTest, EveryVariantMatchesTheReferenceBitForBit) {
    // Up to order 18: the pairs and the single stage that span the whole array.
    for (int order = 0; order <= 18; ++order) {
        for (const DataCase& data : kData) {
            const std::vector<uint32_t> input = data.make(bufferSize(order), 1000u + order);
            for (const TransformCase& t : kTransforms) {
                bool refGuard = false;
                const std::vector<uint32_t> ref = runForced(Isa::Scalar, t, input, order, 0, &refGuard);
                ASSERT_TRUE(refGuard);
                for (Isa isa : fftVariants()) {
                    // Offsets of 1 to 3 floats past alignment, rotating with the order.
                    const size_t offset = 1 + order % 3;
                    bool guard = false;
                    const std::vector<uint32_t> got = runForced(isa, t, input, order, offset, &guard);
                    const long at = firstDifference(got, ref);
                    EXPECT_EQ(at, -1)
                        << nameOf(isa) << ", " << t.name << ", order " << order << ", " << data.name
                        << " data: float " << at << " is 0x" << std::hex << (at >= 0 ? got[at] : 0)
                        << ", the reference has 0x" << (at >= 0 ? ref[at] : 0);
                    EXPECT_TRUE(guard) << nameOf(isa) << ", " << t.name << ", order " << order;
                }
            }
        }
    }
}

// The combining stages alone, from every block span 1 .. 1024, under each variant: the
// same bits as the reference and nothing written past the data. Below a span of 256 the
// variants hand stages to the reference; from 256 on their lanes take over.
TEST_F(FftKernelsTest, CombiningStageVariantsMatchTheReferenceAtEverySpan) {
    const struct { int sizeOrder, fullOrder; } layouts[] = {{11, 11}, {12, 15}, {9, 11}, {10, 16}};
    for (const auto& layout : layouts) {
        const int32_t size = int32_t{1} << layout.sizeOrder;
        const ComplexFloat* table = getTwiddleGroups(layout.fullOrder);
        ASSERT_NE(table, nullptr);
        for (int spanOrder = 0; spanOrder <= 10 && spanOrder < layout.sizeOrder; ++spanOrder) {
            const int32_t span = int32_t{1} << spanOrder;
            for (const DataCase& data : kData) {
                const std::vector<uint32_t> input = data.make(2 * size_t(size), 900u + spanOrder);
                for (int32_t sign : {1, -1}) {
                    GuardedBuffer ref(2 * size_t(size), 0);
                    ref.fill(input);
                    radix2CombineStagesReference(reinterpret_cast<ComplexFloat*>(ref.data()), size, span,
                                                 table, 1 << layout.fullOrder, sign);
                    ASSERT_TRUE(ref.guardIntact()) << "reference, span " << span;
                    for (Isa isa : fftVariants()) {
                        forceFftKernels(isa);
                        GuardedBuffer buf(2 * size_t(size), 1 + spanOrder % 3);
                        buf.fill(input);
                        fftKernels().radix2CombineStages(reinterpret_cast<ComplexFloat*>(buf.data()), size,
                                                         span, table, 1 << layout.fullOrder, sign);
                        const std::vector<uint32_t> got = buf.patterns(), want = ref.patterns();
                        const long at = firstDifference(got, want);
                        EXPECT_EQ(at, -1) << nameOf(isa) << ", size " << size << ", span " << span
                                          << ", fullSize 2^" << layout.fullOrder << ", sign " << sign << ", "
                                          << data.name << " data: float " << at;
                        EXPECT_TRUE(buf.guardIntact()) << nameOf(isa) << ", span " << span;
                    }
                }
            }
        }
    }
}

// The radix-4 kernels alone at every size from 4 to 1024 points, both directions, under
// each variant: the same bits as the reference and nothing written past the data. The
// short sizes have kernels of their own on some variants (32 and 64 points in the
// registers of eight lanes), which the whole transforms reach at one order each.
TEST_F(FftKernelsTest, KernelVariantsMatchTheReferenceAtEverySize) {
    for (int n = 2; n <= 10; ++n) {
        const int32_t count = int32_t{1} << n;
        const ComplexFloat* groups = getTwiddleGroups(n);
        ASSERT_NE(groups, nullptr);
        for (const DataCase& data : kData) {
            const std::vector<uint32_t> input = data.make(2 * size_t(count), 500u + n);
            for (int32_t sign : {1, -1}) {
                GuardedBuffer ref(2 * size_t(count), 0);
                ref.fill(input);
                auto* refData = reinterpret_cast<ComplexFloat*>(ref.data());
                if (sign > 0)
                    radix4KernelForwardReference(refData, count, groups);
                else
                    radix4KernelInverseReference(refData, count, groups);
                for (Isa isa : fftVariants()) {
                    forceFftKernels(isa);
                    const FftKernels& k = fftKernels();
                    for (size_t offset = 1; offset <= 3; ++offset) {
                        GuardedBuffer buf(2 * size_t(count), offset);
                        buf.fill(input);
                        auto* got = reinterpret_cast<ComplexFloat*>(buf.data());
                        if (sign > 0)
                            k.radix4KernelForward(got, count, groups);
                        else
                            k.radix4KernelInverse(got, count, groups);
                        const long at = firstDifference(buf.patterns(), ref.patterns());
                        EXPECT_EQ(at, -1) << nameOf(isa) << ", " << count << " points, sign " << sign << ", "
                                          << data.name << " data, offset " << offset << ": float " << at;
                        EXPECT_TRUE(buf.guardIntact()) << nameOf(isa) << ", " << count << " points";
                    }
                }
            }
        }
    }
}

// The permutation moves bit patterns: signalling NaNs and payloads arrive unchanged,
// for every size from 1 to 2^15 points (lists of orders 0..15), at offsets of 1 to 3 floats.
TEST_F(FftKernelsTest, PermutationVariantsMoveThePatternsOfTheReference) {
    for (int n = 0; n <= 15; ++n) {
        const int32_t count = int32_t{1} << n;
        const int32_t* list = getBitReversalList(n);
        ASSERT_NE(list, nullptr);
        const std::vector<uint32_t> input = randomPatterns(2 * size_t(count), 77u + n);
        GuardedBuffer ref(2 * size_t(count), 0);
        ref.fill(input);
        bitReversePermuteReference(reinterpret_cast<ComplexFloat*>(ref.data()), count, list);
        for (const Isa isa : fftVariants()) {
            forceFftKernels(isa);
            const FftKernels* k = &fftKernels();
            GuardedBuffer buf(2 * size_t(count), 1 + n % 3);
            buf.fill(input);
            k->bitReversePermute(reinterpret_cast<ComplexFloat*>(buf.data()), count, list);
            EXPECT_EQ(buf.patterns(), ref.patterns()) << "count " << count;
            EXPECT_TRUE(buf.guardIntact()) << "count " << count;
        }
    }
}

// The permutation and the transform as one step, against the reference's permutation
// followed by its transform: every complex size from 4 to 2^19 points (the tile pairs
// that trade places, the tiles that are their own partners, every path above 1024 points),
// both directions, at offsets of 1 to 3 floats, with nothing written past the data.
TEST_F(FftKernelsTest, PermutedTransformVariantsMatchTheReference) {
    const size_t dataSets = sizeof kData / sizeof kData[0];
    for (int n = 2; n <= 19; ++n) {
        const int32_t count = int32_t{1} << n;
        const int32_t* list = getBitReversalList(n);
        const ComplexFloat* twiddles = getTwiddleGroups(n);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(twiddles, nullptr);
        const ComplexFloat* groups = n > 10 ? getTwiddleGroups(10) : twiddles;
        std::vector<const DataCase*> sets;
        for (size_t d = 0; d < dataSets; ++d)
            if (n <= 12 || d == 0 || d == 1 + n % (dataSets - 1)) sets.push_back(&kData[d]);
        for (const DataCase* data : sets) {
            const std::vector<uint32_t> input = data->make(2 * size_t(count), 5000u + n);
            for (int32_t sign : {1, -1}) {
                GuardedBuffer ref(2 * size_t(count), 0);
                ref.fill(input);
                permutedFftReference(reinterpret_cast<ComplexFloat*>(ref.data()), count, sign, list, twiddles,
                                     groups);
                ASSERT_TRUE(ref.guardIntact());
                for (Isa isa : fftVariants()) {
                    forceFftKernels(isa);
                    GuardedBuffer buf(2 * size_t(count), 1 + n % 3);
                    buf.fill(input);
                    fftKernels().permutedFft(reinterpret_cast<ComplexFloat*>(buf.data()), count, sign, list,
                                             twiddles, groups);
                    const std::vector<uint32_t> got = buf.patterns(), want = ref.patterns();
                    const long at = firstDifference(got, want);
                    EXPECT_EQ(at, -1)
                        << nameOf(isa) << ", 2^" << n << " points, sign " << sign << ", " << data->name
                        << " data: float " << at << " is 0x" << std::hex << (at >= 0 ? got[at] : 0)
                        << ", the reference has 0x" << (at >= 0 ? want[at] : 0);
                    EXPECT_TRUE(buf.guardIntact()) << nameOf(isa) << ", 2^" << n << " points";
                }
            }
        }
    }
}

// Each variant really runs when forced, and the default is the best this machine has.
TEST_F(FftKernelsTest, ForcingSelectsTheVariant) {
    forceFftKernels(Isa::Scalar);
    EXPECT_EQ(&fftKernels(), &kFftReference);
#if defined(VANTOREL_X86)
    forceFftKernels(Isa::Sse2);
    EXPECT_EQ(&fftKernels(), &kFftSse2);
    if (cpuHasAvx2()) {
        forceFftKernels(Isa::Avx2);
        EXPECT_EQ(&fftKernels(), &kFftAvx2);
    }
    if (cpuHasAvx512()) {
        forceFftKernels(Isa::Avx512);
        EXPECT_EQ(&fftKernels(), &kFftAvx512);
    }
#elif defined(VANTOREL_ARM64)
    forceFftKernels(Isa::Neon);
    EXPECT_EQ(&fftKernels(), &kFftNeon);
#elif defined(VANTOREL_WASM)
    forceFftKernels(Isa::Simd128);
    EXPECT_EQ(&fftKernels(), &kFftSimd128);
#endif
}

#if defined(VANTOREL_X86)
// The sums on the multiply-add units (a·1 + b and a·1 - b, the 213 forms) against addpd
// and subpd, bit for bit, for every pair of a table of doubles: NaNs of both signs, quiet
// and signalling, with distinct payloads (where two meet, a's must come out, as from
// addpd a, b; a subtracted NaN keeps its sign), signed zeros, infinities whose sum is
// the default NaN, subnormals, the largest doubles, and sums that fall on or just beside
// a rounding boundary.
std::vector<double> sumOperands() {
    const uint64_t patterns[] = {
        0x7FF8000000000011u, 0xFFF8000000000022u, 0x7FF0000000000033u, 0xFFF0000000000044u,
        0x7FF8000000000000u, 0xFFF8000000000000u, 0x0000000000000000u, 0x8000000000000000u,
        0x7FF0000000000000u, 0xFFF0000000000000u, 0x0000000000000001u, 0x8000000000000001u,
        0x000FFFFFFFFFFFFFu, 0x800FFFFFFFFFFFFFu, 0x7FEFFFFFFFFFFFFFu, 0xFFEFFFFFFFFFFFFFu,
        0x3FF0000000000000u, 0xBFF0000000000000u, 0x3FF0000000000001u, 0x3CA0000000000000u,
        0xBCA0000000000000u, 0x3CA0000000000001u, 0x3C90000000000000u, 0x4330000000000001u,
        0x3FE0000000000000u, 0xC330000000000000u,
    };
    std::vector<double> v;
    for (uint64_t p : patterns) {
        double d;
        memcpy(&d, &p, sizeof d);
        v.push_back(d);
    }
    // Widened floats and values that their sums produce in the kernels.
    for (float f : randomFloats(14, 4242u)) v.push_back(f);
    return v;
}

uint64_t bitsOf(double d) {
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}

void checkFusedSums(void (*sums)(const double*, const double*, size_t, const FusedSums&), const char* width) {
    const std::vector<double> ops = sumOperands();
    std::vector<double> a, b;
    for (double x : ops)
        for (double y : ops) {
            a.push_back(x);
            b.push_back(y);
        }
    while (a.size() % 8 != 0) {
        a.push_back(1.0);
        b.push_back(1.0);
    }
    const size_t n = a.size();
    std::vector<double> sum(n), dif(n), fusedSum(n), fusedDif(n);
    sums(a.data(), b.data(), n, {sum.data(), dif.data(), fusedSum.data(), fusedDif.data()});
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(bitsOf(fusedSum[i]), bitsOf(sum[i]))
            << width << " a + b, a = 0x" << std::hex << bitsOf(a[i]) << ", b = 0x" << bitsOf(b[i]);
        EXPECT_EQ(bitsOf(fusedDif[i]), bitsOf(dif[i]))
            << width << " a - b, a = 0x" << std::hex << bitsOf(a[i]) << ", b = 0x" << bitsOf(b[i]);
        // The comparison itself: two quiet NaNs give the first one's pattern.
        const bool quietA = (bitsOf(a[i]) & 0x7FF8000000000000u) == 0x7FF8000000000000u;
        if (quietA && b[i] != b[i]) {
            EXPECT_EQ(bitsOf(sum[i]), bitsOf(a[i])) << width;
        }
    }
}

TEST(FusedSums, KeepTheValuesAndNaNsOfAddAndSubtractWithFma) {
    if (!cpuHasAvx2()) GTEST_SKIP() << "this CPU lacks AVX2 and FMA; the multiply-add forms are not run here";
    checkFusedSums(fusedSums128Fma, "128-bit");
    checkFusedSums(fusedSums256Fma, "256-bit");
}

TEST(FusedSums, KeepTheValuesAndNaNsOfAddAndSubtractWithAvx512) {
    VANTOREL_SKIP_WITHOUT_AVX512();
    checkFusedSums(fusedSums512, "512-bit");
}

// The AVX-512 transforms against the reference on their own, so that a CPU without the
// level shows the skip; up to order 20, whose five stages across the whole array run as
// two pairs and a single stage.
TEST_F(FftKernelsTest, Avx512VariantMatchesTheReference) {
    VANTOREL_SKIP_WITHOUT_AVX512();
    // Random data at every order (the specials soon make every output NaN), and one of the
    // other data sets in turn.
    const size_t dataSets = sizeof kData / sizeof kData[0];
    for (int order = 0; order <= 20; ++order) {
        for (const DataCase* data : {&kData[0], &kData[1 + order % (dataSets - 1)]}) {
            const std::vector<uint32_t> input = data->make(bufferSize(order), 3000u + order);
            for (const TransformCase& t : kTransforms) {
                bool refGuard = false, guard = false;
                const std::vector<uint32_t> ref = runForced(Isa::Scalar, t, input, order, 0, &refGuard);
                const std::vector<uint32_t> got = runForced(Isa::Avx512, t, input, order, 2, &guard);
                EXPECT_EQ(firstDifference(got, ref), -1)
                    << t.name << ", order " << order << ", " << data->name;
                EXPECT_TRUE(guard) << t.name << ", order " << order;
            }
        }
    }
}

#endif

}  // namespace
