// IIR tap states (direct form and biquad cascades), delay lines, and the block
// kernels for real and complex samples.
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include "core/context.h"
#include "core/dispatch.h"
#include "iir/iir.h"
#include "iir/iirkern.h"
#include "iir/iirops.h"
#include "vantorel.h"

using namespace vantorel;

namespace {

constexpr const char* kUnit = "zeliirl";
constexpr const char* kTapStateUnset = "structure *tapStPtr wasn't initialized";

// A failed check that ends the operation: reported, then false.
bool rejected(const char* fn, const char* message, int32_t line) {
    badArgument(fn, message, kUnit, line);
    return false;
}

// A leading coefficient that cannot be divided by: +0, -0 or a NaN.
bool unusableDivisor(float v) { return v == 0.0f || isnan(v); }

bool knownKind(int32_t kind) { return kind >= 0 && kind <= 3; }

// Stores the set-up's fields; a hand-over takes the array out of the caller's variable.
void storeTapState(IirTapState* tapStPtr, int32_t iirType, float* taps, int32_t order, int32_t kind) {
    tapStPtr->iirType = iirType;
    tapStPtr->taps = taps;
    tapStPtr->order = order;
    tapStPtr->kind = kind;
    if (iirType == IirTypeHandOver) {
        float** variable = reinterpret_cast<float**>(taps);
        tapStPtr->taps = *variable;
        *variable = nullptr;
    }
}

// b0..bN stay in place and a1..aN move one place down over a0, all scaled by
// 1/a0; each value is read before its position is written. Positions are
// pointer-sized: order + 1 passes INT32_MAX.
void normaliseDirect(float* taps, int32_t order) {
    float* const b = taps;
    float* const a = taps + order;  // a[i] receives ai, which the caller left at a[i + 1]
    const double r = 1.0 / a[1];
    b[0] = static_cast<float>(b[0] * r);
    for (ptrdiff_t i = 1; i <= order; ++i) {
        b[i] = static_cast<float>(b[i] * r);
        a[i] = static_cast<float>(a[i + 1] * r);
    }
}

// Rewrites each section (b0 b1 b2 a0 a1 a2) as (a1/a0, a2/a0, b1/b0, b2/b0) at
// positions 4s+1..4s+4, below the inputs of every later section, and puts the
// product of the b0/a0 (kept in double across sections) at position 0.
// Reports a section whose b0 or a0 cannot be divided by, and returns false there.
bool normaliseBiquads(float* taps, int32_t numQuads) {
    double G = 1.0;
    const float* in = taps;
    float* out = taps + 1;
    for (int32_t s = 0; s < numQuads; ++s, in += 6, out += 4) {
        const float b0 = in[0], b1 = in[1], b2 = in[2], a0 = in[3], a1 = in[4], a2 = in[5];
        if (unusableDivisor(b0)) return rejected("zelsIirlInitBq", "taps[?] equals zero", __LINE__);
        if (unusableDivisor(a0)) return rejected("zelsIirlInitBq", "taps[?] equals zero", __LINE__);
        const double ra = 1.0 / a0;
        const double rb = 1.0 / b0;
        out[2] = static_cast<float>(b1 * rb);
        out[0] = static_cast<float>(a1 * ra);
        out[3] = static_cast<float>(b2 * rb);
        out[1] = static_cast<float>(a2 * ra);
        G = pinned::mul(pinned::mul(b0, ra), G);
    }
    taps[0] = static_cast<float>(G);
    return true;
}

// The checks of one group: every failed check is reported, and the group fails when
// any of its checks did. Only the reports of this call count, not the stored status,
// which may hold a failure of any earlier call.
class CheckGroup {
  public:
    explicit CheckGroup(const char* fn) : fn_(fn) {}
    void check(bool failed, const char* message, int32_t line) {
        if (!failed) return;
        badArgument(fn_, message, kUnit, line);
        passed_ = false;
    }
    bool passed() const { return passed_; }

  private:
    const char* fn_;
    bool passed_ = true;
};

// The two check groups of a delay-line set-up. True when the set-up may go on.
bool delayLineChecksPass(const char* fn, const IirTapState* tapStPtr, const void* dlyl,
                         const IirDelayState* dlyStPtr) {
    CheckGroup g(fn);
    g.check(tapStPtr == nullptr, "tapStPtr==0", __LINE__);
    g.check(dlyStPtr == nullptr, "dlyStPtr==0", __LINE__);
    if (!g.passed()) return false;
    g.check(tapStPtr->taps == nullptr, kTapStateUnset, __LINE__);
    g.check(!knownKind(tapStPtr->kind), kTapStateUnset, __LINE__);
    g.check(tapStPtr->order > 0 && dlyl == nullptr, "dlyl==0", __LINE__);
    return g.passed();
}

// The two check groups of the block kernels, as for the delay-line set-up.
bool kernelChecksPass(const char* fn, const IirTapState* tapStPtr, const IirDelayState* dlyStPtr,
                      const void* inSamps, const void* outSamps, int32_t numIters) {
    CheckGroup g(fn);
    g.check(tapStPtr == nullptr, "tapStPtr==0", __LINE__);
    g.check(dlyStPtr == nullptr, "dlyStPtr==0", __LINE__);
    g.check(inSamps == nullptr, "inSamps==0", __LINE__);
    g.check(outSamps == nullptr, "outSamps==0", __LINE__);
    if (!g.passed()) return false;
    g.check(tapStPtr->taps == nullptr, kTapStateUnset, __LINE__);
    g.check(!knownKind(tapStPtr->kind), kTapStateUnset, __LINE__);
    g.check(tapStPtr->order > 0 && dlyStPtr->delayLine == nullptr, "structure *dlyStPtr wasn't initialized",
            __LINE__);
    g.check(numIters < 0, "numIters < 0", __LINE__);
    return g.passed();
}

// One channel of floats: every Stride-th float from base[offset]. Real samples
// and delay values have Stride 1; the real or the imaginary parts of a
// ComplexFloat array have Stride 2 and offset 0 or 1.
template <typename T, int Stride>
class Lane {
  public:
    Lane(T* base, int offset) : base_(base), offset_(offset) {}
    T& operator[](ptrdiff_t i) const { return base_[offset_ + i * Stride]; }

  private:
    T* base_;
    int offset_;
};

// The kernels below form every product and sum in double and round only where a
// value is stored. The grouping and the operand order inside each expression are
// fixed (Pinned): they decide the rounding and which NaN comes out.

template <int S>
void directOrder0(const float* b, Lane<const float, S> in, Lane<float, S> out, ptrdiff_t first,
                  ptrdiff_t end) {
    for (ptrdiff_t n = first; n < end; ++n) out[n] = static_cast<float>(b[0] * Pinned(in[n]));
}

// y = b0*x + z0; z0 = b1*x - y*a1, with y unrounded, or with y as stored when
// `feedbackAsStored` (the imaginary parts of complex samples).
template <int S>
void directOrder1(const float* b, const float* a, Lane<float, S> z, Lane<const float, S> in,
                  Lane<float, S> out, ptrdiff_t first, ptrdiff_t end, bool feedbackAsStored) {
    for (ptrdiff_t n = first; n < end; ++n) {
        const Pinned x = in[n];
        const Pinned u = b[0] * x + z[0];
        out[n] = static_cast<float>(u);
        const Pinned y = feedbackAsStored ? Pinned(out[n]) : u;
        z[0] = static_cast<float>(b[1] * x - y * a[1]);
    }
}

// Direct form II with reversed signal flow, one sample; the state updates use
// the output as stored.
template <int S>
void directSingleStep(const float* b, const float* a, int32_t N, Lane<float, S> z, Pinned x, float& yOut) {
    yOut = static_cast<float>(b[0] * x + z[0]);
    const Pinned y = yOut;
    for (int32_t l = 1; l < N; ++l) z[l - 1] = static_cast<float>((b[l] * x - y * a[l]) + z[l]);
    z[N - 1] = static_cast<float>(b[N] * x - y * a[N]);
}

// Two samples in one pass over the state, with the outputs u0, u1 unrounded;
// in exact arithmetic it equals two single steps. Every z is read before it
// is overwritten.
template <int S>
void directPairStep(const float* b, const float* a, int32_t N, Lane<float, S> z, Pinned x0, Pinned x1,
                    float& y0, float& y1) {
    const Pinned u0 = b[0] * x0 + z[0];
    y0 = static_cast<float>(u0);
    const Pinned u1 = ((b[1] * x0 + b[0] * x1) - a[1] * u0) + z[1];
    y1 = static_cast<float>(u1);
    for (int32_t k = 2; k < N; ++k)
        z[k - 2] = static_cast<float>((((b[k - 1] * x1 - a[k - 1] * u1) + b[k] * x0) - a[k] * u0) + z[k]);
    z[N - 2] = static_cast<float>(((b[N - 1] * x1 - a[N - 1] * u1) + b[N] * x0) - a[N] * u0);
    z[N - 1] = static_cast<float>(b[N] * x1 - a[N] * u1);
}

// Order N >= 2: pair steps on (first, first+1), ...; an odd last sample takes a single step.
template <int S>
void directOrderN(const float* b, const float* a, int32_t N, Lane<float, S> z, Lane<const float, S> in,
                  Lane<float, S> out, ptrdiff_t first, ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2) directPairStep<S>(b, a, N, z, in[n], in[n + 1], out[n], out[n + 1]);
    if (n < end) directSingleStep<S>(b, a, N, z, in[n], out[n]);
}

// Section s of a cascade: its coefficients at taps[4s+1..4s+4], its w1 and w2 at z[2s], z[2s+1].
struct Section {
    float a1, a2, b1, b2;
};

inline Section sectionAt(const float* taps, int32_t s) {
    const float* c = taps + 1 + 4 * static_cast<ptrdiff_t>(s);
    return {c[0], c[1], c[2], c[3]};
}

// One sample through the gain and every direct-form-II section; the section
// outputs pass on unrounded.
template <int S>
void biquadSingleStep(const float* taps, int32_t Q, Lane<float, S> z, Pinned x, float& yOut) {
    Pinned g = taps[0] * x;
    for (int32_t s = 0; s < Q; ++s) {
        const Section c = sectionAt(taps, s);
        const Pinned w1 = z[2 * s], w2 = z[2 * s + 1];
        const Pinned w = (g - w1 * c.a1) - w2 * c.a2;
        const Pinned y = (w1 * c.b1 + w) + w2 * c.b2;
        z[2 * s + 1] = z[2 * s];
        z[2 * s] = static_cast<float>(w);
        g = y;
    }
    yOut = static_cast<float>(g);
}

// Two samples through every section in one pass; wa enters the second sample's
// recurrence unrounded.
template <int S>
void biquadPairStep(const float* taps, int32_t Q, Lane<float, S> z, Pinned x0, Pinned x1, float& y0,
                    float& y1) {
    Pinned g0 = taps[0] * x0;
    Pinned g1 = taps[0] * x1;
    for (int32_t s = 0; s < Q; ++s) {
        const Section c = sectionAt(taps, s);
        const Pinned w1 = z[2 * s], w2 = z[2 * s + 1];
        const Pinned wa = (g0 - w1 * c.a1) - w2 * c.a2;
        const Pinned ya = (w1 * c.b1 + wa) + w2 * c.b2;
        const Pinned wb = (g1 - c.a1 * wa) - c.a2 * w1;
        const Pinned yb = (c.b1 * wa + wb) + w1 * c.b2;
        z[2 * s] = static_cast<float>(wb);
        z[2 * s + 1] = static_cast<float>(wa);
        g0 = ya;
        g1 = yb;
    }
    y0 = static_cast<float>(g0);
    y1 = static_cast<float>(g1);
}

template <int S>
void biquadCascade(const float* taps, int32_t Q, Lane<float, S> z, Lane<const float, S> in,
                   Lane<float, S> out, ptrdiff_t first, ptrdiff_t end) {
    ptrdiff_t n = first;
    for (; n + 1 < end; n += 2) biquadPairStep<S>(taps, Q, z, in[n], in[n + 1], out[n], out[n + 1]);
    if (n < end) biquadSingleStep<S>(taps, Q, z, in[n], out[n]);
}

// Filters one channel through the path that the tap state's kind and order select.
template <int S>
void filterLane(const IirTapState& tapSt, Lane<float, S> z, Lane<const float, S> in, Lane<float, S> out,
                ptrdiff_t first, ptrdiff_t end, bool order1FeedbackAsStored) {
    const float* b = tapSt.taps;
    const float* a = tapSt.taps + tapSt.order;  // a[i] = ai for i = 1..N
    if (tapSt.kind == IirKindBiquad)
        return biquadCascade<S>(tapSt.taps, tapSt.order / 2, z, in, out, first, end);
    if (tapSt.order == 0) return directOrder0<S>(b, in, out, first, end);
    if (tapSt.order == 1) return directOrder1<S>(b, a, z, in, out, first, end, order1FeedbackAsStored);
    directOrderN<S>(b, a, tapSt.order, z, in, out, first, end);
}

}  // namespace

namespace vantorel {

bool iirlInitDirect(int32_t iirType, float* taps, int32_t order, IirTapState* tapStPtr) {
    if (tapStPtr == nullptr) return rejected("zelsIirlInit", "tapStPtr==0", __LINE__);
    if (taps == nullptr) return rejected("zelsIirlInit", "taps==0", __LINE__);
    if (order < 0) return rejected("zelsIirlInit", "order < 0", __LINE__);
    if (iirType < 0 || iirType > 2) return rejected("zelsIirlInit", "iirType is out of range", __LINE__);
    if (iirType == IirTypeHandOver && *reinterpret_cast<float**>(taps) == nullptr)
        return rejected("zelsIirlInit", "*((float**)taps)==0", __LINE__);

    storeTapState(tapStPtr, iirType, taps, order, IirKindDirect);
    const float a0 = tapStPtr->taps[ptrdiff_t{order} + 1];
    if (unusableDivisor(a0)) return rejected("zelsIirlInit", "taps[order+1] equals zero", __LINE__);
    normaliseDirect(tapStPtr->taps, order);
    return true;
}

bool iirlInitBiquads(int32_t iirType, float* taps, int32_t numQuads, IirTapState* tapStPtr) {
    if (tapStPtr == nullptr) return rejected("zelsIirlInitBq", "tapStPtr==0", __LINE__);
    if (taps == nullptr) return rejected("zelsIirlInitBq", "taps==0", __LINE__);
    if (numQuads <= 0) return rejected("zelsIirlInitBq", "numQuads <= 0", __LINE__);
    if (iirType < 0 || iirType > 2) return rejected("zelsIirlInitBq", "iirType is out of range", __LINE__);
    if (iirType == IirTypeHandOver && *reinterpret_cast<float**>(taps) == nullptr)
        return rejected("zelsIirlInitBq", "*((float**)taps)==0", __LINE__);
    // The tap state's order, twice the section count, must fit in 32 bits.
    if (numQuads > INT32_MAX / 2) return rejected("zelsIirlInitBq", "numQuads is out of range", __LINE__);

    storeTapState(tapStPtr, iirType, taps, 2 * numQuads, IirKindBiquad);
    return normaliseBiquads(tapStPtr->taps, numQuads);
}

bool iirlFilterReal(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const float* inSamps,
                    float* outSamps, int32_t numIters) {
    if (!kernelChecksPass("zelsbIirl", tapStPtr, dlyStPtr, inSamps, outSamps, numIters)) return false;
    if (numIters == 0) return true;

    iirKernels().real(*tapStPtr, dlyStPtr->delayLine, inSamps, outSamps, 0, numIters);
    return true;
}

}  // namespace vantorel

void VANTOREL_CALL zelsIirlInit(int32_t iirType, float* taps, int32_t order, IirTapState* tapStPtr) {
    iirlInitDirect(iirType, taps, order, tapStPtr);
}

void VANTOREL_CALL zelsIirlInitBq(int32_t iirType, float* taps, int32_t numQuads, IirTapState* tapStPtr) {
    iirlInitBiquads(iirType, taps, numQuads, tapStPtr);
}

void VANTOREL_CALL zelsIirlInitDlyl(const IirTapState* tapStPtr, float* dlyl, IirDelayState* dlyStPtr) {
    if (!delayLineChecksPass("zelsIirlInitDlyl", tapStPtr, dlyl, dlyStPtr)) return;

    dlyStPtr->delayLine = dlyl;
    for (int32_t i = 0; i < tapStPtr->order; ++i) dlyl[i] = 0.0f;
}

void VANTOREL_CALL zelsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const float* inSamps,
                             float* outSamps, int32_t numIters) {
    iirlFilterReal(tapStPtr, dlyStPtr, inSamps, outSamps, numIters);
}

namespace vantorel {

void zelcIirlInitDlyl(const IirTapState* tapStPtr, ComplexFloat* dlyl, IirDelayState* dlyStPtr) {
    if (!delayLineChecksPass("zelcIirlInitDlyl", tapStPtr, dlyl, dlyStPtr)) return;

    dlyStPtr->delayLine = reinterpret_cast<float*>(dlyl);
    for (int32_t i = 0; i < tapStPtr->order; ++i) dlyl[i] = ComplexFloat{0.0f, 0.0f};
}

// Both parts of the samples go through the same real coefficients.
bool zelcsbIirl(const IirTapState* tapStPtr, IirDelayState* dlyStPtr, const ComplexFloat* inSamps,
                ComplexFloat* outSamps, int32_t numIters) {
    if (!kernelChecksPass("zelcsbIirl", tapStPtr, dlyStPtr, inSamps, outSamps, numIters)) return false;
    if (numIters == 0) return true;

    iirKernels().complex(*tapStPtr, dlyStPtr->delayLine, reinterpret_cast<const float*>(inSamps),
                         reinterpret_cast<float*>(outSamps), 0, numIters);
    return true;
}

void realFilterReference(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                         ptrdiff_t end) {
    filterLane<1>(tapSt, {z, 0}, {in, 0}, {out, 0}, first, end, false);
}

// The real and the imaginary parts run through the same path one after the
// other: they share nothing but the coefficients.
void complexFilterReference(const IirTapState& tapSt, float* z, const float* in, float* out, ptrdiff_t first,
                            ptrdiff_t end) {
    filterLane<2>(tapSt, {z, 0}, {in, 0}, {out, 0}, first, end, false);
    filterLane<2>(tapSt, {z, 1}, {in, 1}, {out, 1}, first, end, true);
}

namespace {

constexpr IirKernels kReference = {realFilterReference, complexFilterReference};
#if defined(VANTOREL_X86)
constexpr IirKernels kSse2 = {realFilterSse2, complexFilterSse2};
constexpr IirKernels kAvx2 = {realFilterAvx2, complexFilterSse2};
constexpr IirKernels kAvx512 = {realFilterAvx512, complexFilterSse2};

constinit KernelChoice<IirKernels> choice{&kReference, &kSse2, &kAvx2, &kAvx512};
#elif defined(VANTOREL_ARM64)
constexpr IirKernels kNeon = {realFilterNeon, complexFilterNeon};

constinit KernelChoice<IirKernels> choice{&kReference, nullptr, nullptr, nullptr, &kNeon};
#elif defined(VANTOREL_WASM)
constexpr IirKernels kSimd128 = {realFilterSimd128, complexFilterSimd128};

constinit KernelChoice<IirKernels> choice{&kReference, nullptr, nullptr, nullptr, nullptr, &kSimd128};
#else
constinit KernelChoice<IirKernels> choice{&kReference, nullptr, nullptr};
#endif

}  // namespace

const IirKernels& iirKernels() { return choice.get(); }

void setIirKernels(Isa isa) { choice.force(isa); }

}  // namespace vantorel
