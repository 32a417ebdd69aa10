// The real and CCS transforms: a complex transform of the sample pairs wrapped in a
// split pass (real signal to CCS spectrum) or a merge pass (CCS spectrum to signal).
#include <stddef.h>
#include <stdint.h>

#include "core/context.h"
#include "core/pinned.h"
#include "fft/engine.h"
#include "fft/kernels.h"
#include "fft/tables.h"
#include "fft/transforms.h"
#include "vantorel.h"
#include "vector/arith.h"

using namespace vantorel;
using vantorel::pinned::add;
using vantorel::pinned::mul;
using vantorel::pinned::sub;

namespace {

constexpr const char* kUnit = "zelffts";

// The three tables of one transform; edge is the split or the merge table.
struct FftTables {
    const ComplexFloat* twiddles = nullptr;
    const void* edge = nullptr;
    const int32_t* list = nullptr;
};

using EdgeGetter = const void* (*)(int32_t order);
const void* splitTable(int32_t order) { return getRealSplitTable(order); }
const void* mergeTable(int32_t order) { return getCcsMergeTable(order); }

// The cache's slots of the split or merge tables that an edge getter fills.
void* const* edgeSlots(EdgeGetter getEdge) {
    ErrorContext* context = getErrorContext();
    return getEdge == splitTable ? context->realSplitTables : context->ccsMergeTables;
}

// Up to complex order 10 each getter hands out its slot of the order once it is filled,
// with nothing else done: when all three are, the request is read from the slots.
bool cachedTables(int32_t order, EdgeGetter getEdge, FftTables* t) {
    if (order - 1 > kGroupOrderMax) return false;
    const ErrorContext* context = getErrorContext();
    t->twiddles = static_cast<const ComplexFloat*>(context->twiddleGroupTables[order - 1]);
    t->edge = edgeSlots(getEdge)[order];
    t->list = static_cast<const int32_t*>(context->bitReversalLists[order - 1]);
    return t->twiddles != nullptr && t->edge != nullptr && t->list != nullptr;
}

// All three requests are made even when one fails.
bool requestTables(int32_t order, EdgeGetter getEdge, FftTables* t) {
    t->twiddles = getTwiddleGroups(order - 1);
    t->edge = getEdge(order);
    t->list = getBitReversalList(order - 1);
    return t->twiddles != nullptr && t->edge != nullptr && t->list != nullptr;
}

// The split or merge table of an order takes 2^(order+1) bytes; from order 30 on it cannot
// be a library block, so the request fails whatever memory there is.
bool edgeTableFits(int32_t order) { return order < 30; }

// A failed request frees the whole cache for one more attempt; a second failure
// leaves the cache empty. A request that cannot succeed ends the same way, without
// first building the gigabytes of other tables of its order.
bool fetchTables(int32_t order, EdgeGetter getEdge, FftTables* t) {
    if (cachedTables(order, getEdge, t)) return true;
    if (!edgeTableFits(order)) {
        releaseAllFftTables();
        return false;
    }
    if (requestTables(order, getEdge, t)) return true;
    releaseAllFftTables();
    if (requestTables(order, getEdge, t)) return true;
    releaseAllFftTables();
    return false;
}

void noTableMemory(const char* functionName, int32_t line) {
    reportError(StatusNoMemory, functionName, "No working Twd memory", kUnit, line);
}

// The complex order of a real order, kept defined for every int32 (the free requests
// take any order and ignore those outside 0..31).
int32_t complexOrder(int32_t order) { return order > 0 ? order - 1 : -1; }

int32_t directionOf(int32_t flags) { return (flags & FftForward) ? 1 : -1; }

// 1/N in double, rounded to float: exact for every order.
void scaleInverse(int32_t flags, float* samps, int32_t order, int32_t count) {
    if ((flags & FftInverse) && !(flags & FftNoScale))
        zelsbMpy1(static_cast<float>(1.0 / static_cast<double>(int64_t{1} << order)), samps, count);
}

ComplexFloat* asComplex(float* samps) { return reinterpret_cast<ComplexFloat*>(samps); }

}  // namespace

namespace vantorel {

void realSplitReference(float* samps, int32_t count, int32_t sign, const float* table) {
    const ptrdiff_t M = count;
    for (ptrdiff_t k = 1; k < M / 2; ++k) {
        float* A = samps + 2 * k;
        float* B = samps + 2 * (M - k);
        const double a = table[2 * k], b = table[2 * k + 1];
        const double reA = A[0], imA = A[1], reB = B[0], imB = B[1];
        const double diff = sub(reA, reB), sum = add(imA, imB);
        if (sign > 0) {
            const double h = add(mul(diff, b), mul(sum, a)), v = sub(mul(sum, b), mul(diff, a));
            A[0] = static_cast<float>(add(reB, h));
            A[1] = static_cast<float>(sub(v, imB));
            B[0] = static_cast<float>(sub(reA, h));
            B[1] = static_cast<float>(sub(v, imA));
        } else {
            const double h = sub(mul(sum, a), mul(diff, b)), v = add(mul(sum, b), mul(diff, a));
            A[0] = static_cast<float>(add(reA, h));
            A[1] = static_cast<float>(sub(imA, v));
            B[0] = static_cast<float>(sub(reB, h));
            B[1] = static_cast<float>(sub(imB, v));
        }
    }
    // Bin M/2 is conj(Z[M/2]) forward and Z[M/2] inverse.
    if (sign > 0 && M >= 2) samps[M + 1] = -samps[M + 1];
}

void ccsMergeReference(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table) {
    const ptrdiff_t M = count;
    for (ptrdiff_t k = 1; k < M / 2; ++k) {
        const float* A = src + 2 * k;
        const float* B = src + 2 * (M - k);
        const double c = table[k].re, s = table[k].im;
        const double reA = A[0], imA = A[1], reB = B[0], imB = B[1];
        const double sumRe = add(reA, reB), diff = sub(reA, reB), isum = add(imA, imB), idiff = sub(imA, imB);
        float* zA = dst + 2 * k;
        float* zB = dst + 2 * (M - k);
        if (sign > 0) {
            const double g = sub(mul(diff, c), mul(isum, s)), f = add(mul(isum, c), mul(diff, s));
            zA[0] = static_cast<float>(sub(sumRe, f));
            zA[1] = static_cast<float>(add(idiff, g));
            zB[0] = static_cast<float>(add(sumRe, f));
            zB[1] = static_cast<float>(sub(g, idiff));
        } else {
            const double g = sub(mul(diff, s), mul(isum, c)), h = add(mul(diff, c), mul(isum, s));
            zA[0] = static_cast<float>(add(sumRe, g));
            zA[1] = static_cast<float>(add(idiff, h));
            zB[0] = static_cast<float>(sub(sumRe, g));
            zB[1] = static_cast<float>(sub(h, idiff));
        }
    }
    // Bin M/2 doubles, conjugated in the inverse direction.
    const double re = src[M], im = src[M + 1];
    dst[M] = static_cast<float>(2.0 * re);
    dst[M + 1] = static_cast<float>(sign > 0 ? 2.0 * im : -2.0 * im);
}

void realSplit(float* samps, int32_t count, int32_t sign, const float* table) {
    fftKernels().realSplit(samps, count, sign, table);
}

void ccsMerge(const float* src, float* dst, int32_t count, int32_t sign, const ComplexFloat* table) {
    fftKernels().ccsMerge(src, dst, count, sign, table);
}

}  // namespace vantorel

void VANTOREL_CALL zelsRealFft(float* samps, int32_t order, int32_t flags) {
    if (flags & FftFreeTables) {
        freeTwiddleGroups(complexOrder(order));
        freeRealSplitTable(order);
        return freeBitReversalList(complexOrder(order));
    }
    if (order < 0) return badArgument("zelsRealFft", "order<0", kUnit, __LINE__);
    if (order > 31) return badArgument("zelsRealFft", "order>31", kUnit, __LINE__);
    FftTables tables;
    if (order >= 2 && !fetchTables(order, splitTable, &tables)) return noTableMemory("zelsRealFft", __LINE__);
    if (flags & FftInitOnly) return;
    if (samps == nullptr) return badArgument("zelsRealFft", "samps==0", kUnit, __LINE__);
    if ((flags & FftForward) && (flags & FftInverse))
        return badArgument("zelsRealFft", "(flags & 1) && (flags & 2)", kUnit, __LINE__);
    if ((flags & FftForward) == 0 && (flags & FftInverse) == 0)
        return badArgument("zelsRealFft", "(flags & 1)==0 && (flags & 2)==0", kUnit, __LINE__);

    if (order == 0) {
        samps[1] = 0.0f;
        return;
    }
    const int32_t N = 1 << order, M = N / 2;  // order <= 29 here: no larger tables fit a block
    const int32_t sign = directionOf(flags);
    if (order >= 2) {
        permutedComplexFft(asComplex(samps), M, sign, tables.list, tables.twiddles);
    }
    // Bins 0 and N/2 are the sum and difference of Z[0]'s parts.
    const double r = samps[0], j = samps[1];
    const double rMinusJ = sub(r, j);
    samps[0] = static_cast<float>(add(r, j));
    samps[1] = 0.0f;
    realSplit(samps, M, sign, static_cast<const float*>(tables.edge));
    samps[N] = static_cast<float>(rMinusJ);
    samps[N + 1] = 0.0f;
    scaleInverse(flags, samps, order, N + 2);
}

void VANTOREL_CALL zelsCcsFft(float* samps, int32_t order, int32_t flags) {
    if (flags & FftFreeTables) {
        freeTwiddleGroups(complexOrder(order));
        freeCcsMergeTable(order);
        return freeBitReversalList(complexOrder(order));
    }
    if (order < 0) return badArgument("zelsCcsFft", "order<0", kUnit, __LINE__);
    if (order > 31) return badArgument("zelsCcsFft", "order>31", kUnit, __LINE__);
    FftTables tables;
    if (order >= 2 && !fetchTables(order, mergeTable, &tables)) return noTableMemory("zelsCcsFft", __LINE__);
    if (flags & FftInitOnly) return;
    if (samps == nullptr) return badArgument("zelsCcsFft", "samps==0", kUnit, __LINE__);
    if ((flags & FftForward) && (flags & FftInverse))
        return badArgument("zelsCcsFft", "(flags & 1) && (flags & 2)", kUnit, __LINE__);
    if ((flags & FftForward) == 0 && (flags & FftInverse) == 0)
        return badArgument("zelsCcsFft", "(flags & 1)==0 && (flags & 2)==0", kUnit, __LINE__);

    if (order == 0) return;
    const int32_t N = 1 << order, M = N / 2;  // order <= 29 here: no larger tables fit a block
    const int32_t sign = directionOf(flags);
    // Z[0] = (X[0] + X[N/2], X[0] - X[N/2]); floats N and N + 1 are only read.
    const double A0 = add(samps[0], samps[N]);
    const double D0 = sub(samps[0], samps[N]);
    if (order >= 2) ccsMerge(samps, samps, M, sign, static_cast<const ComplexFloat*>(tables.edge));
    samps[0] = static_cast<float>(A0);
    samps[1] = static_cast<float>(D0);
    if (order >= 2) {
        permutedComplexFft(asComplex(samps), M, sign, tables.list, tables.twiddles);
    }
    scaleInverse(flags, samps, order, N);
}
