// Random stable IIR filters and their long-double reference outputs.
#include "iir_reference.h"

#include <math.h>

#include <algorithm>

namespace vantorel::test {

namespace {

// Makes random recursive filters with their poles inside the unit circle and runs them in long
// double as a measure for float filters. Generators and reference filters share one layout with a0
// kept in place, so randomDirectFilter feeds referenceDirect and randomBiquadCascade feeds
// referenceBiquads; relativeError then rates a float output against the result.
constexpr double kPi = 3.14159265358979323846;

// Multiplies the polynomial p (in z^-1) by 1 + c1 z^-1 + c2 z^-2.
void multiplyBy(std::vector<double>& p, double c1, double c2) {
    // The degree grows by two, hence two more entries: {1} with c1 = -1 and c2 = 0.25 becomes {1,
    // -1, 0.25}.
    std::vector<double> q(p.size() + 2, 0.0);
    for (size_t i = 0; i < p.size(); ++i) {
        q[i] += p[i];
        q[i + 1] += c1 * p[i];
        q[i + 2] += c2 * p[i];
    }
    p = q;
}

}  // namespace

std::vector<float> randomDirectFilter(int order, std::mt19937& rng) {
    std::uniform_real_distribution<double> radius(0.1, 0.85), angle(0.0, kPi), value(-1.0, 1.0),
        scale(0.5, 2.0);
    std::vector<double> a{1.0};
    // Each round adds a conjugate pole pair at radius r and angle theta. Order 5 takes two rounds,
    // and the real pole below supplies the fifth.
    for (int k = 0; k + 1 < order; k += 2) {
        const double r = radius(rng), theta = angle(rng);
        multiplyBy(a, -2.0 * r * cos(theta), r * r);
    }
    if (order % 2) multiplyBy(a, -value(rng) * 0.85, 0.0);
    // multiplyBy appends two entries even for a single pole, so order 3 grows to 3 and then 5
    // entries; the last is a zero and is cut off here.
    a.resize(order + 1);
    const double k = scale(rng) * ((rng() & 1) ? -1.0 : 1.0);
    std::vector<float> taps(2 * order + 2);
    for (int i = 0; i <= order; ++i) taps[i] = static_cast<float>(k * value(rng));
    // Numerator and denominator carry the same factor k, so the response does not depend on it
    // while a0 becomes k.
    for (int i = 0; i <= order; ++i) taps[order + 1 + i] = static_cast<float>(k * a[i]);
    return taps;
}

std::vector<float> randomBiquadCascade(int numQuads, std::mt19937& rng) {
    std::uniform_real_distribution<double> radius(0.1, 0.9), angle(0.0, kPi), value(-1.0, 1.0),
        lead(0.5, 1.5), scale(0.5, 2.0);
    std::vector<float> taps;
    for (int s = 0; s < numQuads; ++s) {
        const double r = radius(rng), theta = angle(rng), k = scale(rng);
        const double b0 = (rng() & 1) ? lead(rng) : -lead(rng);
        // A braced list is evaluated from left to right, so b1 is drawn before b2. The 1.0 turns
        // into a0 = k.
        for (double c : {b0, value(rng), value(rng), 1.0, -2.0 * r * cos(theta), r * r})
            taps.push_back(static_cast<float>(k * c));
    }
    return taps;
}

std::vector<long double> referenceDirect(const std::vector<float>& taps, int order,
                                         const std::vector<float>& x) {
    const float* b = taps.data();
    const float* a = taps.data() + order + 1;
    std::vector<long double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        long double acc = 0;
        // Samples before the start count as zero: at n = 0 only b[0] * x[0] enters.
        for (int k = 0; k <= order && k <= static_cast<int>(n); ++k) acc += (long double)b[k] * x[n - k];
        for (int i = 1; i <= order && i <= static_cast<int>(n); ++i) acc -= (long double)a[i] * y[n - i];
        y[n] = acc / a[0];
    }
    return y;
}

std::vector<long double> referenceBiquads(const std::vector<float>& taps, int numQuads,
                                          const std::vector<float>& x) {
    std::vector<long double> v(x.begin(), x.end());
    for (int s = 0; s < numQuads; ++s) {
        const float* c = taps.data() + 6 * s;  // b0 b1 b2 a0 a1 a2
        std::vector<long double> y(v.size());
        for (size_t n = 0; n < v.size(); ++n) {
            long double acc = (long double)c[0] * v[n];
            if (n >= 1) acc += (long double)c[1] * v[n - 1] - (long double)c[4] * y[n - 1];
            if (n >= 2) acc += (long double)c[2] * v[n - 2] - (long double)c[5] * y[n - 2];
            y[n] = acc / c[3];
        }
        v = y;
    }
    return v;
}

double relativeError(const std::vector<float>& y, const std::vector<long double>& ref) {
    long double worst = 0, peak = 0;
    for (size_t n = 0; n < ref.size(); ++n) {
        worst = std::max(worst, fabsl(y[n] - ref[n]));
        peak = std::max(peak, fabsl(ref[n]));
    }
    // An all-zero reference has no peak to divide by, so the absolute error is returned.
    return peak > 0 ? static_cast<double>(worst / peak) : static_cast<double>(worst);
}

std::vector<int32_t> randomSplit(int32_t total, std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> size(0, 9);
    std::vector<int32_t> blocks;
    while (total > 0) {
        const int32_t n = std::min(total, size(rng));
        // A drawn zero becomes a block of its own: total 5 with draws 3, 0, 7 gives 3, 0, 2.
        blocks.push_back(n);
        total -= n;
    }
    return blocks;
}

}  // namespace vantorel::test
