// The C++ interface in one program: a 440 Hz and a 3 kHz tone at 8 kHz, low-pass filtered
// block by block through a biquad cascade, then the spectrum of the result with its
// strongest bins, and a failed call caught as vantorel::Error.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "vantorel.hpp"

namespace {

constexpr double kRate = 8000, kPi = 3.14159265358979323846;
constexpr int kOrder = 12, kN = 1 << kOrder, kBlock = 256;

// A second-order Butterworth low-pass section (b0 b1 b2 a0 a1 a2) at `cutoff` Hz, by the
// bilinear transform.
std::vector<float> lowPassSection(double cutoff) {
    const double k = tan(kPi * cutoff / kRate), q = sqrt(0.5);
    const double norm = 1 / (1 + k / q + k * k);
    const double b0 = k * k * norm;
    return {float(b0),
            float(2 * b0),
            float(b0),
            1.0f,
            float(2 * (k * k - 1) * norm),
            float((1 - k / q + k * k) * norm)};
}

double decibels(float magnitude) { return 20 * log10(std::max(magnitude, 1e-30f)); }

}  // namespace

int main() {
    std::vector<float> x(kN), y(kN);
    for (int n = 0; n < kN; ++n)
        x[n] = float(sin(2 * kPi * 440 * n / kRate) + 0.5 * sin(2 * kPi * 3000 * n / kRate));

    // Two identical sections: a fourth-order low-pass at 1 kHz, run in blocks.
    std::vector<float> sections = lowPassSection(1000);
    sections.insert(sections.end(), sections.begin(), sections.end());
    vantorel::BiquadCascade lowPass(sections);
    for (int start = 0; start < kN; start += kBlock)
        lowPass.filter(vantorel::Span<const float>(x.data() + start, kBlock),
                       vantorel::Span<float>(y.data() + start, kBlock));

    // Spectra of the input and of the output: N/2 + 1 complex bins each, then magnitudes.
    vantorel::Fft fft(kOrder);
    std::vector<float> inSpectrum(kN + 2), outSpectrum(kN + 2);
    std::copy(x.begin(), x.end(), inSpectrum.begin());
    std::copy(y.begin(), y.end(), outSpectrum.begin());
    fft.forward(inSpectrum);
    fft.forward(outSpectrum);
    const size_t bins = kN / 2 + 1;
    std::vector<float> inMag(bins), outMag(bins), phase(bins);
    auto asComplex = [bins](std::vector<float>& s) {
        return vantorel::Span<const ComplexFloat>(reinterpret_cast<const ComplexFloat*>(s.data()), bins);
    };
    vantorel::cartToPolar(asComplex(inSpectrum), inMag, phase);
    vantorel::cartToPolar(asComplex(outSpectrum), outMag, phase);

    const size_t peak = std::max_element(outMag.begin(), outMag.end()) - outMag.begin();
    const size_t tone = size_t(3000.0 / kRate * kN + 0.5);
    printf("peak at %.1f Hz, %.1f dB\n", peak * kRate / kN, decibels(outMag[peak]));
    printf("3000 Hz tone down by %.1f dB\n", decibels(inMag[tone]) - decibels(outMag[tone]));

    try {
        std::vector<float> shortBlock(kBlock / 2);
        lowPass.filter(vantorel::Span<const float>(x.data(), kBlock), shortBlock);
    } catch (const vantorel::Error& e) {
        printf("caught: %s\n", e.what());
    }
    try {
        vantorel::Fft tooLarge(31);
    } catch (const vantorel::Error& e) {
        printf("caught: %s (status %d)\n", e.what(), e.status());
    }
    return 0;
}
