// vantorel: the C++ interface, header-only, over the C functions of vantorel.h.
#ifndef VANTOREL_HPP
#define VANTOREL_HPP

/** @file vantorel.hpp
 * @brief The C++ interface (C++17, header-only): spans in and out, value types for the
 * filters whose state the caller owns, RAII objects for what the library allocates, and
 * failures as vantorel::Error exceptions. See @ref cpp_page.
 *
 * Every call runs the C function of vantorel.h that it names, on the same data, so the
 * results are the same bits. A failed check of the library arrives through the error
 * handler of vantorel_embed.h, which this header installs the first time it is used: the
 * C function returns, having written nothing, and the C++ call throws an Error carrying the
 * report's status, function and message. A C function called directly, outside a C++
 * call, still reports to the handler that was installed before (the default one ends the
 * process in mode 0). So the header needs the static library: link
 * `vantorel::vantorel_static` (or `libvantorel.a`).
 *
 * Under C++20, vantorel::Span is std::span; under C++17 it is a small span of its own with
 * the same use (from a pointer and a size, an array, a std::array or a std::vector). */

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L && defined(__has_include)
#if __has_include(<span>)
#include <span>
#define VANTOREL_HPP_STD_SPAN 1
#endif
#endif

#include "vantorel.h"
#include "vantorel_embed.h"

/** The C++ interface of vantorel. */
namespace vantorel {

#if defined(VANTOREL_HPP_STD_SPAN) || defined(VANTOREL_DOXYGEN)
/** A view of contiguous elements: std::span<T> under C++20. Under C++17, a class of this
 * header with the members of std::span that the interface uses (data, size, empty,
 * operator[], begin, end) and its conversions (from a pointer and a size, an array, a
 * std::array or std::vector, a span of mutable elements to one of const elements). */
template <class T>
using Span = std::span<T>;
#else
/// @cond cxx17
template <class T>
class Span {
  public:
    /** An empty view. */
    constexpr Span() noexcept = default;
    /** The `size` elements from `data` on. */
    constexpr Span(T* data, size_t size) noexcept : data_(data), size_(size) {}
    /** All elements of an array. */
    template <size_t N>
    constexpr Span(T (&array)[N]) noexcept : data_(array), size_(N) {}
    /** All elements of a std::array or std::vector; a temporary one only for a view of
     * const elements. */
    template <class C,
              class = std::enable_if_t<std::is_convertible_v<decltype(std::declval<C&>().data()), T*> &&
                                       (std::is_lvalue_reference_v<C> || std::is_const_v<T>)> >
    constexpr Span(C&& container) noexcept : data_(container.data()), size_(container.size()) {}
    /** A view of const elements from one of mutable ones. */
    template <class U, class = std::enable_if_t<std::is_convertible_v<U (*)[], T (*)[]> > >
    constexpr Span(const Span<U>& other) noexcept : data_(other.data()), size_(other.size()) {}
    /** The first element. */
    constexpr T* data() const noexcept { return data_; }
    /** The number of elements. */
    constexpr size_t size() const noexcept { return size_; }
    /** True when the view has no element. */
    constexpr bool empty() const noexcept { return size_ == 0; }
    /** Element i. */
    constexpr T& operator[](size_t i) const noexcept { return data_[i]; }
    /** Iterators over the elements. */
    constexpr T* begin() const noexcept { return data_; }
    /** @copydoc begin */
    constexpr T* end() const noexcept { return data_ + size_; }

  private:
    T* data_ = nullptr;
    size_t size_ = 0;
};
/// @endcond
#endif

/** A failure of a call: the library's report, or a check of this header (a span too short
 * or too long for the call). */
class Error : public std::runtime_error {
  public:
    /** A failure with the report's contents.
     * @param status    the status
     * @param function  the reporting function or the C++ call that checked
     * @param message   the failed check, or null (a StatusBacktrace report) */
    Error(int32_t status, const char* function, const char* message)
        : std::runtime_error(std::string(function) + ": " + (message ? message : "failure passed on")),
          status_(status),
          function_(function),
          message_(message ? message : "") {}
    /** @return the status: StatusBadArgument, StatusNoMemory (or StatusBacktrace) */
    int32_t status() const noexcept { return status_; }
    /** @return the function that reported, e.g. "zelsbIirl", or the C++ call that checked,
     *          e.g. "vantorel::ln" */
    const std::string& function() const noexcept { return function_; }
    /** @return the failed check, e.g. "numIters < 0"; empty for a failure passed on */
    const std::string& message() const noexcept { return message_; }

  private:
    int32_t status_;
    std::string function_;
    std::string message_;
};

/// @cond detail
namespace detail {

// The first report made during the C++ call in progress on this thread.
struct Pending {
    bool failed = false;
    int32_t status = 0;
    const char* function = nullptr;
    const char* message = nullptr;
};
inline thread_local Pending* pending = nullptr;

inline int32_t VANTOREL_CALL recordReport(int32_t status, const char* functionName, const char* message,
                                          const char* sourceFile, int32_t line);

// Installed once, at the first C++ call; the handler found there takes the reports of C
// calls made outside a C++ call.
inline ZelErrorHandler handlerBefore() {
    static const ZelErrorHandler before = zelSetErrorHandler(recordReport);
    return before;
}

inline int32_t VANTOREL_CALL recordReport(int32_t status, const char* functionName, const char* message,
                                          const char* sourceFile, int32_t line) {
    Pending* p = pending;
    if (p == nullptr) return handlerBefore()(status, functionName, message, sourceFile, line);
    if (!p->failed) *p = {true, status, functionName, message};
    return status;
}

// Catches the reports of the C calls made on this thread while it lives; check() throws
// the first of them.
class Guard {
  public:
    Guard() : outer_(pending) {
        handlerBefore();
        pending = &mine_;
    }
    ~Guard() { pending = outer_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    void check() const {
        if (mine_.failed) throw Error(mine_.status, mine_.function, mine_.message);
    }

  private:
    Pending* outer_;
    Pending mine_;
};

[[noreturn]] inline void fail(const char* function, const char* message) {
    throw Error(StatusBadArgument, function, message);
}

// A length as the C functions take it.
inline int32_t length(size_t n, const char* function) {
    if (n > static_cast<size_t>(INT32_MAX)) fail(function, "a span longer than INT32_MAX elements");
    return static_cast<int32_t>(n);
}

template <class A, class B>
bool overlap(Span<A> a, Span<B> b) {
    const std::less<const void*> before;
    const void* a0 = a.data();
    const void* a1 = a.data() + a.size();
    const void* b0 = b.data();
    const void* b1 = b.data() + b.size();
    return !a.empty() && !b.empty() && before(a0, b1) && before(b0, a1);
}

}  // namespace detail
/// @endcond

/** @defgroup cpp_vector C++: vector operations
 * @brief The elementwise operations and polar conversion on spans; each throws Error at a
 * failed check of its C function (an empty span fails as a length of 0 does).
 * @{ */

/** |v[i]| in place (zelsbAbs1).
 * @param v  the elements */
inline void abs(Span<float> v) {
    detail::Guard g;
    zelsbAbs1(v.data(), detail::length(v.size(), "vantorel::abs"));
    g.check();
}

/** Every element beyond `level` set to it (zelsbThresh1).
 * @param v      the elements
 * @param level  the threshold
 * @param relOp  RelOpLess: raise elements below level; any other value: lower those above */
inline void threshold(Span<float> v, float level, int32_t relOp) {
    detail::Guard g;
    zelsbThresh1(v.data(), detail::length(v.size(), "vantorel::threshold"), level, relOp);
    g.check();
}

/** v[i] * factor in place (zelsbMpy1).
 * @param v       the elements
 * @param factor  the factor */
inline void scale(Span<float> v, float factor) {
    detail::Guard g;
    zelsbMpy1(factor, v.data(), detail::length(v.size(), "vantorel::scale"));
    g.check();
}

/** Square roots in place (zelsbSqrt1). An element with its sign bit set makes the call
 * throw after the whole span has been processed, as zelsbSqrt1 reports it.
 * @param v  the elements */
inline void sqrt(Span<float> v) {
    detail::Guard g;
    zelsbSqrt1(v.data(), detail::length(v.size(), "vantorel::sqrt"));
    g.check();
}

/** Natural logarithms of src into the first src.size() elements of dst (zelsbLn2).
 * @param src  the elements
 * @param dst  their logarithms; may be src itself
 * @throws Error from "vantorel::ln" when dst is shorter than src */
inline void ln(Span<const float> src, Span<float> dst) {
    if (dst.size() < src.size()) detail::fail("vantorel::ln", "dst is shorter than src");
    detail::Guard g;
    zelsbLn2(src.data(), dst.data(), detail::length(src.size(), "vantorel::ln"));
    g.check();
}

/** Magnitudes and phases of src (zelcbCartToPolar).
 * @param src    the complex values
 * @param mag    their magnitudes, at least src.size() elements
 * @param phase  their phases, at least src.size() elements
 * @throws Error from "vantorel::cartToPolar" when mag or phase is shorter than src */
inline void cartToPolar(Span<const ComplexFloat> src, Span<float> mag, Span<float> phase) {
    if (mag.size() < src.size() || phase.size() < src.size())
        detail::fail("vantorel::cartToPolar", "mag or phase is shorter than src");
    detail::Guard g;
    zelcbCartToPolar(src.data(), mag.data(), phase.data(),
                     detail::length(src.size(), "vantorel::cartToPolar"));
    g.check();
}

/** Complex values from magnitudes and phases (zelcbPolarToCart).
 * @param mag    the magnitudes
 * @param phase  the phases, at least mag.size() elements
 * @param dst    the complex values, at least mag.size() elements
 * @throws Error from "vantorel::polarToCart" when phase or dst is shorter than mag */
inline void polarToCart(Span<const float> mag, Span<const float> phase, Span<ComplexFloat> dst) {
    if (phase.size() < mag.size() || dst.size() < mag.size())
        detail::fail("vantorel::polarToCart", "phase or dst is shorter than mag");
    detail::Guard g;
    zelcbPolarToCart(mag.data(), phase.data(), dst.data(),
                     detail::length(mag.size(), "vantorel::polarToCart"));
    g.check();
}

/** @} */

/** @defgroup cpp_multirate C++: up- and down-sampling
 * @brief zelsUpSample and zelsDownSample on spans, the phase carried in a variable.
 * @{ */

/** Zero insertion (zelsUpSample): src.size() * factor outputs into dst.
 * @param src     the inputs
 * @param dst     room for src.size() * factor outputs
 * @param factor  the up-sampling factor
 * @param phase   where each input lands within its group of factor outputs
 * @return the number of outputs
 * @throws Error from "vantorel::upSample" when dst is too short */
inline int32_t upSample(Span<const float> src, Span<float> dst, int32_t factor, int32_t phase) {
    const int32_t srcLen = detail::length(src.size(), "vantorel::upSample");
    if (factor > 0 && static_cast<uint64_t>(src.size()) * static_cast<uint64_t>(factor) > dst.size())
        detail::fail("vantorel::upSample", "dst is shorter than src.size() * factor");
    int32_t dstLen = 0;
    detail::Guard g;
    zelsUpSample(src.data(), srcLen, dst.data(), &dstLen, factor, &phase);
    g.check();
    return dstLen;
}

/** Decimation (zelsDownSample): every factor-th input from `phase` on, into dst; `phase`
 * is then the phase of the next block.
 * @param src     the inputs
 * @param dst     room for the outputs, ceil((src.size() - phase) / factor) of them
 * @param factor  the down-sampling factor
 * @param phase   the index of the first input to keep; updated for the next block
 * @return the number of outputs
 * @throws Error from "vantorel::downSample" when dst is too short */
inline int32_t downSample(Span<const float> src, Span<float> dst, int32_t factor, int32_t& phase) {
    const int32_t srcLen = detail::length(src.size(), "vantorel::downSample");
    if (factor > 0 && phase >= 0 && phase < factor && srcLen > phase &&
        static_cast<size_t>((int64_t{srcLen} - phase + factor - 1) / factor) > dst.size())
        detail::fail("vantorel::downSample", "dst is too short for the outputs");
    int32_t dstLen = 0;
    detail::Guard g;
    zelsDownSample(src.data(), srcLen, dst.data(), &dstLen, factor, &phase);
    g.check();
    return dstLen;
}

/** @} */

/** @defgroup cpp_filters C++: filters
 * @brief Value types holding a filter's coefficients and delay line (copies are
 * independent filters in the same state), and RAII filter objects whose copies the
 * library allocates.
 * @{ */

/** An FIR filter, single-rate or multi-rate, holding its coefficients and delay line
 * (zelsFirlInit, zelsFirlInitDlyl, zelsFirlSetDlyl, zelsbFirl). */
class FirFilter {
  public:
    /** A single-rate filter, its delay line cleared.
     * @param taps  the coefficients, t[0] weighing the newest input (copied) */
    explicit FirFilter(Span<const float> taps) : FirFilter(taps, 1, 1, 0, 0, false) {}
    /** A multi-rate filter, its delay line cleared: upFactor outputs for every downFactor
     * inputs, the fields as FirTapState describes them.
     * @param taps        the coefficients (copied)
     * @param upFactor    U, at least 1
     * @param downFactor  D, at least 1
     * @param upPhase     0 to U - 1
     * @param downPhase   0 to D - 1 */
    FirFilter(Span<const float> taps, int32_t upFactor, int32_t downFactor, int32_t upPhase = 0,
              int32_t downPhase = 0)
        : FirFilter(taps, upFactor, downFactor, upPhase, downPhase, true) {}
    /** An independent filter with the same coefficients and delay values.
     * @param other  the filter to copy */
    FirFilter(const FirFilter& other)
        : taps_(other.taps_), line_(other.line_), tap_(other.tap_), dly_(other.dly_) {
        reseat();
    }
    /** Becomes an independent filter with the other's coefficients and delay values.
     * @param other  the filter to copy
     * @return this filter */
    FirFilter& operator=(const FirFilter& other) {
        if (this != &other) {
            taps_ = other.taps_, line_ = other.line_, tap_ = other.tap_, dly_ = other.dly_;
            reseat();
        }
        return *this;
    }
    /** Takes over the other filter's arrays; the other is left without any, so that a
     * block through it fails.
     * @param other  the filter to take over */
    FirFilter(FirFilter&& other) noexcept
        : taps_(std::move(other.taps_)), line_(std::move(other.line_)), tap_(other.tap_), dly_(other.dly_) {
        other.tap_ = {}, other.dly_ = {};
    }
    /** Takes over the other filter's arrays, as the move constructor does.
     * @param other  the filter to take over
     * @return this filter */
    FirFilter& operator=(FirFilter&& other) noexcept {
        if (this != &other) {
            taps_ = std::move(other.taps_), line_ = std::move(other.line_), tap_ = other.tap_,
            dly_ = other.dly_;
            other.tap_ = {}, other.dly_ = {};
        }
        return *this;
    }

    /** Filters one block (zelsbFirl); the delay line carries on to the next block.
     * @param in   in.size() inputs (single-rate), or a whole number of periods of downFactor
     *             inputs (multi-rate)
     * @param out  the outputs: the first outputsFor(in.size()) elements; must not overlap in
     * @throws Error from "vantorel::FirFilter::filter" for an input that is not a whole
     *         number of periods or an out too short or overlapping in; from "zelsbFirl" for an
     *         empty block */
    void filter(Span<const float> in, Span<float> out) {
        const char* fn = "vantorel::FirFilter::filter";
        const size_t down = static_cast<size_t>(tap_.multiRate ? tap_.downFactor : 1);
        if (in.size() % down != 0) detail::fail(fn, "in is not a whole number of periods");
        if (out.size() < outputsFor(in.size())) detail::fail(fn, "out is too short");
        if (detail::overlap(in, out)) detail::fail(fn, "out overlaps in");
        const int32_t numIters = detail::length(in.size() / down, fn);
        detail::Guard g;
        zelsbFirl(&tap_, &dly_, in.data(), out.data(), numIters);
        g.check();
    }
    /** @param inputs  the number of inputs of a block
     * @return the number of its outputs */
    size_t outputsFor(size_t inputs) const noexcept {
        if (!tap_.multiRate) return inputs;
        return inputs / static_cast<size_t>(tap_.downFactor) * static_cast<size_t>(tap_.upFactor);
    }
    /** Clears the delay line, as at construction. */
    void reset() {
        detail::Guard g;
        zelsFirlSetDlyl(&tap_, nullptr, &dly_);
        g.check();
    }
    /** @return the coefficients, t[0] first */
    Span<const float> taps() const noexcept { return {taps_.data(), taps_.size()}; }
    /** @return the delay line, newest input first (FirDelayState) */
    Span<const float> delayLine() const noexcept { return {line_.data(), line_.size()}; }

  private:
    FirFilter(Span<const float> taps, int32_t up, int32_t down, int32_t upPhase, int32_t downPhase,
              bool multi)
        : taps_(taps.begin(), taps.end()) {
        const int32_t tapsLen = detail::length(taps_.size(), "vantorel::FirFilter");
        detail::Guard g;
        zelsFirlInit(taps_.data(), tapsLen, &tap_);
        g.check();
        if (multi) {
            tap_.multiRate = 1, tap_.upFactor = up, tap_.downFactor = down;
            tap_.upPhase = upPhase, tap_.downPhase = downPhase;
        }
        // Sized for the line the set-up then asks for: tapsLen, or ceil(tapsLen / up).
        const int32_t lineLen = multi && up > 0 ? tapsLen / up + (tapsLen % up != 0) : tapsLen;
        line_.assign(static_cast<size_t>(lineLen > 0 ? lineLen : 1), 0.0f);
        zelsFirlInitDlyl(&tap_, line_.data(), &dly_);
        g.check();
        zelsFirlSetDlyl(&tap_, nullptr, &dly_);
        g.check();
    }
    void reseat() {
        tap_.taps = taps_.data();
        dly_.delayLine = line_.data();
    }

    std::vector<float> taps_, line_;
    FirTapState tap_{};
    FirDelayState dly_{};
};

/// @cond detail
namespace detail {

// A low-level IIR filter (IirFilter, BiquadCascade): the normalised coefficients and the
// delay line in vectors of its own, the two records pointing at them.
class IirLowLevel {
  public:
    IirLowLevel(const IirLowLevel& other)
        : taps_(other.taps_), line_(other.line_), tap_(other.tap_), dly_(other.dly_) {
        reseat();
    }
    IirLowLevel& operator=(const IirLowLevel& other) {
        if (this != &other) {
            taps_ = other.taps_, line_ = other.line_, tap_ = other.tap_, dly_ = other.dly_;
            reseat();
        }
        return *this;
    }
    // A moved-from filter keeps no pointer into the arrays it gave away.
    IirLowLevel(IirLowLevel&& other) noexcept
        : taps_(std::move(other.taps_)), line_(std::move(other.line_)), tap_(other.tap_), dly_(other.dly_) {
        other.tap_ = {}, other.dly_ = {};
    }
    IirLowLevel& operator=(IirLowLevel&& other) noexcept {
        if (this != &other) {
            taps_ = std::move(other.taps_), line_ = std::move(other.line_), tap_ = other.tap_,
            dly_ = other.dly_;
            other.tap_ = {}, other.dly_ = {};
        }
        return *this;
    }

    void filter(Span<const float> in, Span<float> out, const char* fn) {
        if (out.size() < in.size()) detail::fail(fn, "out is shorter than in");
        if (detail::overlap(in, out)) detail::fail(fn, "out overlaps in");
        const int32_t numIters = detail::length(in.size(), fn);
        Guard g;
        zelsbIirl(&tap_, &dly_, in.data(), out.data(), numIters);
        g.check();
    }
    void reset() {
        Guard g;
        zelsIirlInitDlyl(&tap_, line_.data(), &dly_);
        g.check();
    }
    Span<const float> taps() const noexcept { return {taps_.data(), taps_.size()}; }
    Span<float> delayLine() noexcept { return {line_.data(), line_.size()}; }
    Span<const float> delayLine() const noexcept { return {line_.data(), line_.size()}; }

  protected:
    // biquad: 6 coefficients a section; direct: b0..bN a0..aN.
    IirLowLevel(Span<const float> coefficients, bool biquad, const char* fn)
        : taps_(coefficients.begin(), coefficients.end()) {
        const int32_t n = length(taps_.size(), fn);
        if (n == 0 || n % (biquad ? 6 : 2) != 0)
            fail(fn, biquad ? "not a whole number of sections" : "not b0..bN and a0..aN");
        const int32_t size = biquad ? n / 6 : n / 2 - 1;
        Guard g;
        if (biquad)
            zelsIirlInitBq(IirTypeDirect, taps_.data(), size, &tap_);
        else
            zelsIirlInit(IirTypeDirect, taps_.data(), size, &tap_);
        g.check();
        line_.assign(static_cast<size_t>(tap_.order > 0 ? tap_.order : 1), 0.0f);
        zelsIirlInitDlyl(&tap_, line_.data(), &dly_);
        g.check();
    }

  private:
    void reseat() {
        tap_.taps = taps_.data();
        dly_.delayLine = line_.data();
    }

    std::vector<float> taps_, line_;
    IirTapState tap_{};
    IirDelayState dly_{};
};

}  // namespace detail
/// @endcond

/** A direct-form IIR filter of order N for real samples, holding its normalised
 * coefficients and its N delay values (zelsIirlInit, zelsIirlInitDlyl, zelsbIirl). */
class IirFilter : private detail::IirLowLevel {
  public:
    /** The filter b0..bN / a0..aN, its delay line cleared.
     * @param coefficients  2N + 2 coefficients, numerator first (copied, then normalised)
     * @throws Error from "vantorel::IirFilter" for an odd or empty count, from
     *         "zelsIirlInit" for a0 of zero or NaN */
    explicit IirFilter(Span<const float> coefficients)
        : IirLowLevel(coefficients, false, "vantorel::IirFilter") {}
    /** Filters one block (zelsbIirl); the delay line carries on.
     * @param in   the samples
     * @param out  at least in.size() elements, not overlapping in
     * @throws Error from "vantorel::IirFilter::filter" for an out too short or overlapping */
    void filter(Span<const float> in, Span<float> out) {
        IirLowLevel::filter(in, out, "vantorel::IirFilter::filter");
    }
    /** Clears the delay line. */
    void reset() { IirLowLevel::reset(); }
    /** @return the normalised coefficients, as zelsIirlInit leaves them */
    Span<const float> taps() const noexcept { return IirLowLevel::taps(); }
    /** @return the N delay values: read them to save the state, write them to restore it */
    Span<float> delayLine() noexcept { return IirLowLevel::delayLine(); }
    /** @return the N delay values */
    Span<const float> delayLine() const noexcept { return IirLowLevel::delayLine(); }
};

/** A cascade of biquad sections for real samples, holding its normalised coefficients
 * and its two delay values a section (zelsIirlInitBq, zelsIirlInitDlyl, zelsbIirl). */
class BiquadCascade : private detail::IirLowLevel {
  public:
    /** A cascade, its delay line cleared.
     * @param sections  b0 b1 b2 a0 a1 a2 of each section, one after the other (copied, then
     *                  normalised)
     * @throws Error from "vantorel::BiquadCascade" for no sections or a count not a
     *         multiple of 6, from "zelsIirlInitBq" for a b0 or a0 of zero or NaN */
    explicit BiquadCascade(Span<const float> sections)
        : IirLowLevel(sections, true, "vantorel::BiquadCascade") {}
    /** Filters one block (zelsbIirl); the delay line carries on.
     * @param in   the samples
     * @param out  at least in.size() elements, not overlapping in
     * @throws Error from "vantorel::BiquadCascade::filter" for an out too short or
     *         overlapping */
    void filter(Span<const float> in, Span<float> out) {
        IirLowLevel::filter(in, out, "vantorel::BiquadCascade::filter");
    }
    /** Clears the delay line. */
    void reset() { IirLowLevel::reset(); }
    /** @return the normalised coefficients, as zelsIirlInitBq leaves them */
    Span<const float> taps() const noexcept { return IirLowLevel::taps(); }
    /** @return the delay values w1, w2 of each section: read them to save the state, write
     *          them to restore it */
    Span<float> delayLine() noexcept { return IirLowLevel::delayLine(); }
    /** @return the delay values w1, w2 of each section */
    Span<const float> delayLine() const noexcept { return IirLowLevel::delayLine(); }
};

/** An IIR filter object (zelsIirInit ... zelIirFree) for real samples (Sample = float) or
 * complex samples with real coefficients (Sample = ComplexFloat): the library keeps a
 * normalised copy of the coefficients and the delay line in blocks of its own, released
 * when the object is destroyed. Movable, not copyable. */
template <class Sample>
class IirObject {
    static_assert(std::is_same_v<Sample, float> || std::is_same_v<Sample, ComplexFloat>,
                  "IirObject filters float or ComplexFloat samples");

  public:
    /** A direct-form filter b0..bN / a0..aN.
     * @param coefficients  2N + 2 coefficients, numerator first (copied by the library)
     * @return the filter object
     * @throws Error from "vantorel::IirObject" for an odd or empty count, from the set-up
     *         ("zelsIirInit" or "zelcsIirInit"; StatusNoMemory when no block can be had) */
    static IirObject direct(Span<const float> coefficients) {
        const int32_t n = detail::length(coefficients.size(), "vantorel::IirObject");
        if (n % 2 != 0 || n == 0) detail::fail("vantorel::IirObject", "not b0..bN and a0..aN");
        IirObject object;
        detail::Guard g;
        if constexpr (std::is_same_v<Sample, float>)
            zelsIirInit(IirTypeDirect, coefficients.data(), n / 2 - 1, &object.state_);
        else
            zelcsIirInit(IirTypeDirect, coefficients.data(), n / 2 - 1, &object.state_);
        g.check();
        return object;
    }
    /** A cascade of biquad sections.
     * @param sections  b0 b1 b2 a0 a1 a2 of each section, one after the other (copied by
     *                  the library)
     * @return the filter object
     * @throws Error from "vantorel::IirObject" for no sections or a count not a multiple of
     *         6, from the set-up ("zelsIirInitBq" or "zelcsIirInitBq") */
    static IirObject biquads(Span<const float> sections) {
        const int32_t n = detail::length(sections.size(), "vantorel::IirObject");
        if (n == 0 || n % 6 != 0) detail::fail("vantorel::IirObject", "not a whole number of sections");
        IirObject object;
        detail::Guard g;
        if constexpr (std::is_same_v<Sample, float>)
            zelsIirInitBq(IirTypeDirect, sections.data(), n / 6, &object.state_);
        else
            zelcsIirInitBq(IirTypeDirect, sections.data(), n / 6, &object.state_);
        g.check();
        return object;
    }
    /** Takes over the other object's blocks; the other is left without a filter.
     * @param other  the object to take over */
    IirObject(IirObject&& other) noexcept : state_(other.state_) { other.state_.marker = 0; }
    /** Releases this object's blocks and takes over the other's.
     * @param other  the object to take over
     * @return this object */
    IirObject& operator=(IirObject&& other) noexcept {
        if (this != &other) {
            release();
            state_ = other.state_;
            other.state_.marker = 0;
        }
        return *this;
    }
    /** Not copyable: the blocks belong to one object. */
    IirObject(const IirObject&) = delete;
    /** Not copyable: the blocks belong to one object.
     * @return nothing: it does not exist */
    IirObject& operator=(const IirObject&) = delete;
    /** Releases the library's blocks (zelIirFree). */
    ~IirObject() { release(); }

    /** Filters one block (zelsbIir or zelcsbIir); the delay line carries on.
     * @param in   the samples
     * @param out  at least in.size() elements, not overlapping in
     * @throws Error from "vantorel::IirObject::filter" for an out too short or overlapping
     *         in, or for a moved-from object; the kernel's report otherwise */
    void filter(Span<const Sample> in, Span<Sample> out) {
        const char* fn = "vantorel::IirObject::filter";
        if (out.size() < in.size()) detail::fail(fn, "out is shorter than in");
        if (detail::overlap(in, out)) detail::fail(fn, "out overlaps in");
        const int32_t numIters = detail::length(in.size(), fn);
        detail::Guard g;
        if constexpr (std::is_same_v<Sample, float>)
            zelsbIir(&state_, in.data(), out.data(), numIters);
        else
            zelcsbIir(&state_, in.data(), out.data(), numIters);
        g.check();
    }
    /** @return the C record, for calls that this interface does not wrap */
    const IirState& state() const noexcept { return state_; }

  private:
    IirObject() = default;
    void release() noexcept {
        if (state_.marker == IirStateMarker) zelIirFree(&state_);
    }

    IirState state_{};
};

/** @} */

/** @defgroup cpp_fft C++: Fourier transforms
 * @brief Real transforms of one order through tables built at construction.
 * @{ */

/** Real transforms of 2^order samples (zelsRealFft, zelsCcsFft). Construction builds the
 * tables of both directions in the library's cache (FftInitOnly); every Fft of one order
 * shares them, and the last one destroyed releases them (FftFreeTables). Building and
 * releasing tables are the calls that vantorel.h asks a host to serialise against all
 * others; transforms through live Fft objects may run on several threads at once, each on
 * its own samples. */
class Fft {
  public:
    /** The tables of an order, built unless they exist.
     * @param order  0 to 29: transforms of 2^order samples
     * @throws Error from "zelsRealFft" or "zelsCcsFft": an order out of 0..31, or
     *         StatusNoMemory (always for orders 30 and 31) */
    explicit Fft(int32_t order) : order_(order) {
        detail::Guard g;
        zelsRealFft(nullptr, order, FftInitOnly);
        g.check();
        zelsCcsFft(nullptr, order, FftInitOnly);
        g.check();
        usersOf(order).fetch_add(1);
    }
    /** Shares the tables of the other's order.
     * @param other  the Fft to share with */
    Fft(const Fft& other) noexcept : order_(other.order_) { usersOf(order_).fetch_add(1); }
    /** Shares the tables of the other's order, releasing its own if it was the last Fft
     * of its order.
     * @param other  the Fft to share with
     * @return this Fft */
    Fft& operator=(const Fft& other) noexcept {
        if (this != &other) {
            usersOf(other.order_).fetch_add(1);
            release();
            order_ = other.order_;
        }
        return *this;
    }
    /** Releases the tables when it is the last Fft of its order. */
    ~Fft() { release(); }

    /** @return the order */
    int32_t order() const noexcept { return order_; }
    /** @return N = 2^order, the number of samples */
    size_t size() const noexcept { return size_t{1} << order_; }
    /** Forward transform in place (zelsRealFft, FftForward).
     * @param samps  N samples in, the N + 2 floats of the CCS spectrum out
     * @throws Error from "vantorel::Fft::forward" when samps has fewer than N + 2 elements */
    void forward(Span<float> samps) const {
        run(samps, FftForward, size() + 2, "vantorel::Fft::forward", true);
    }
    /** Inverse transform in place (zelsCcsFft, FftInverse).
     * @param samps   the N + 2 floats of a CCS spectrum in, N samples out
     * @param scaled  true: scaled by 1/N; false: not scaled (FftNoScale)
     * @throws Error from "vantorel::Fft::inverse" when samps has fewer than N + 2 elements */
    void inverse(Span<float> samps, bool scaled = true) const {
        run(samps, FftInverse | (scaled ? 0 : FftNoScale), size() + 2, "vantorel::Fft::inverse", false);
    }

  private:
    // The number of live Fft objects of an order. Only orders 0 to 29 get here (the set-up
    // refuses the others); the mask only bounds the index for the compiler.
    static std::atomic<int32_t>& usersOf(int32_t order) {
        static std::atomic<int32_t> count[32];
        return count[static_cast<uint32_t>(order) & 31u];
    }
    void release() noexcept {
        if (usersOf(order_).fetch_sub(1) != 1) return;
        zelsRealFft(nullptr, order_, FftFreeTables);
        zelsCcsFft(nullptr, order_, FftFreeTables);
    }
    void run(Span<float> samps, int32_t flags, size_t needed, const char* fn, bool real) const {
        if (samps.size() < needed) detail::fail(fn, "samps has fewer than N + 2 elements");
        detail::Guard g;
        if (real)
            zelsRealFft(samps.data(), order_, flags);
        else
            zelsCcsFft(samps.data(), order_, flags);
        g.check();
    }

    int32_t order_;
};

/** @} */

}  // namespace vantorel

#endif  // VANTOREL_HPP
