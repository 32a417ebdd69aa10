// Long runs against GNU MPFR, outside the test command (scripts/trig-exhaustive.sh):
//   tables [maxOrder] [threads]  every entry of the sine tables of orders 0..maxOrder (29)
//   phases [threads]             every float phase above pi/4: the smallest remainders of
//                                the reduction, and those phases converted against MPFR
//   search [count] [threads]     random polar inputs whose rounding the fast paths leave
//                                open, checked against MPFR and listed
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/memory.h"
#include "core/trig.h"
#include "fft/tables.h"
#include "mpfr_ref.h"
#include "vantorel.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

uint32_t bitsOfFloat(float f) {
    uint32_t b;
    memcpy(&b, &f, 4);
    return b;
}

float floatOfBits(uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
}

// The fast paths' rounding test, as the library makes it.
bool fastDecides(double y, double bound) {
    // Without this, -0 would count as undecided: -0 - 0 is -0 but -0 + 0 is +0, and their bits
    // differ.
    if (y == 0) return true;
    const double e = fabs(y) * bound;
    // If both ends of the error interval round to one float, so does the true value between them.
    return bitsOfFloat(static_cast<float>(y - e)) == bitsOfFloat(static_cast<float>(y + e));
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs body(begin, end) over [0, count) in chunks on `threads` threads.
template <typename Body>
void parallelFor(int64_t count, int threads, Body body) {
    // Threads claim chunks from this shared counter, so a slow chunk does not hold up the others.
    // A count of 10000 gives [0, 4096), [4096, 8192) and [8192, 10000). threads must be at least
    // 1, since the calling thread runs no chunk itself, and body must tolerate concurrent calls.
    std::atomic<int64_t> next{0};
    // search derives its random seeds from this chunk size, so the two must change together.
    const int64_t chunk = 4096;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (;;) {
                const int64_t begin = next.fetch_add(chunk);
                if (begin >= count) return;
                body(begin, std::min(count, begin + chunk));
            }
        });
    // The threads hold references to next and body, so they must finish before this function
    // returns. Callers can then read their totals without a lock.
    for (auto& th : pool) th.join();
}

int tables(int maxOrder, int threads) {
    const double kTwoPi = 6.283185307179586476925286766559;
    const auto start = std::chrono::steady_clock::now();
    int64_t totalMismatches = 0;
    printf("order  entries  mismatches  changed-vs-libm  accurate-path  seconds  (accurate-path indices)\n");
    for (int n = 0; n <= maxOrder; ++n) {
        const auto orderStart = std::chrono::steady_clock::now();
        // Order 5 gives L = 32, Q = 8 and eighth = 4: entries 0 to 4 are sin(i * step), entries 5
        // to 8 are cos((8 - i) * step). The argument thus stays within pi/4.
        const int64_t L = int64_t{1} << n, Q = L / 4, eighth = L / 8;
        // The table is read from s[0] to s[Q], at order 29 2^27 + 1 floats or about 512 MiB, so it
        // is freed before the next order is built.
        float* s = buildSineQuarterTable(n);
        if (s == nullptr) {
            printf("%5d  no memory\n", n);
            return 2;
        }
        const double step = kTwoPi / static_cast<double>(L);
        std::atomic<int64_t> mismatches{0}, changed{0}, accurate{0};
        std::mutex listLock;
        std::vector<int64_t> hard;
        parallelFor(Q + 1, threads, [&](int64_t begin, int64_t end) {
            // Counting locally and adding once per chunk keeps the threads off the shared atomics
            // in the inner loop.
            int64_t mis = 0, chg = 0, acc = 0;
            for (int64_t i = begin; i < end; ++i) {
                const bool sine = i <= eighth;
                const double x = static_cast<double>(sine ? i : Q - i) * step;
                const uint32_t got = bitsOfFloat(s[i]);
                const uint32_t want = sine ? mpfrSinBits(x) : mpfrCosBits(x);
                const uint32_t libm = bitsOfFloat(static_cast<float>(sine ? sin(x) : cos(x)));
                if (got != want) {
                    ++mis;
                    printf("MISMATCH order %d entry %lld: %08x, MPFR %08x\n", n, (long long)i, got, want);
                }
                // Compares the table with the C library's double result rounded to float. It is
                // reported only and does not affect the exit status.
                chg += got != libm;
                // Repeats the rounding test on the fast value to find entries it leaves open. The
                // lock is taken only for these.
                if (!fastDecides(sine ? sinFast(x) : cosFast(x), kSinCosFastBound)) {
                    ++acc;
                    std::lock_guard<std::mutex> g(listLock);
                    hard.push_back(i);
                }
            }
            mismatches += mis;
            changed += chg;
            accurate += acc;
        });
        libFree(s);
        // Chunks finish in varying order, so sorting makes the printed indices the same from run
        // to run.
        std::sort(hard.begin(), hard.end());
        printf("%5d %9lld %11lld %16lld %14lld %8.1f ", n, (long long)(Q + 1), (long long)mismatches.load(),
               (long long)changed.load(), (long long)accurate.load(), seconds(orderStart));
        for (size_t k = 0; k < hard.size() && k < 8; ++k) printf(" %lld", (long long)hard[k]);
        printf("\n");
        fflush(stdout);
        totalMismatches += mismatches;
    }
    printf("total mismatches %lld, %.1f s on %d threads\n", (long long)totalMismatches, seconds(start),
           threads);
    return totalMismatches == 0 ? 0 : 1;
}

struct Cart {
    double re, im;
};

// The fast path's double products, as the library forms them.
Cart fastCartesian(float mag, float phase) {
    double s, c;
    sinCosFast(phase, s, c);
    // The products stay in double, because fastDecides needs the bits beyond a float to judge the
    // rounding.
    return {c * mag, s * mag};
}

// Converts one element with the library and compares both parts with MPFR.
bool polarMatches(float mag, float phase) {
    ComplexFloat z;
    zelcbPolarToCart(&mag, &phase, &z, 1);
    // Comparing bits tells -0 from +0 and lets equal NaN patterns match, which a float comparison
    // would not.
    return bitsOfFloat(z.re) == mpfrCosTimesBits(phase, mag) &&
           bitsOfFloat(z.im) == mpfrSinTimesBits(phase, mag);
}

int phases(int threads) {
    const auto start = std::chrono::steady_clock::now();
    // Per thread: the phases with the smallest |remainder| (in units of the remainder's own
    // size against the phase: |r| alone decides the accuracy left).
    struct Entry {
        double r;
        uint32_t bits;
    };
    std::mutex lock;
    std::vector<Entry> smallest;
    // Positive floats sort like their bit patterns, so counting from the pattern after the float
    // nearest pi/4 up to the largest finite one visits each float between, about 1.08 billion.
    const int64_t first = 0x3F490FDCu, last = 0x7F7FFFFFu;
    std::atomic<int64_t> mismatches{0};
    parallelFor(last - first + 1, threads, [&](int64_t begin, int64_t end) {
        std::vector<Entry> local;
        for (int64_t k = begin; k < end; ++k) {
            const uint32_t b = static_cast<uint32_t>(first + k);
            const HalfPiRemainder r = reduceHalfPi(floatOfBits(b));
            const double a = fabs(r.hi);
            // Only tiny remainders are kept, since they lose the most leading bits in the
            // reduction. The list also stays short enough to check against MPFR afterwards.
            if (a < 0x1p-24) local.push_back({a, b});
        }
        std::lock_guard<std::mutex> g(lock);
        smallest.insert(smallest.end(), local.begin(), local.end());
    });
    std::sort(smallest.begin(), smallest.end(), [](const Entry& a, const Entry& b) { return a.r < b.r; });
    printf("phases above pi/4 with |remainder| < 2^-24: %zu; smallest:\n", smallest.size());
    for (size_t k = 0; k < smallest.size() && k < 12; ++k)
        printf("  %08x  %.9g  remainder %a\n", smallest[k].bits, floatOfBits(smallest[k].bits),
               smallest[k].r);
    // Each of them, as phase and negated, at magnitudes 1, 3 and the largest float.
    for (const Entry& e : smallest)
        for (float mag : {1.0f, 3.0f, 3.4028235e38f})
            for (uint32_t sign : {0u, 0x80000000u})
                if (!polarMatches(mag, floatOfBits(e.bits | sign))) {
                    ++mismatches;
                    printf("MISMATCH phase %08x magnitude %g\n", e.bits | sign, mag);
                }
    // The 6 is three magnitudes times two signs from the loops above.
    printf("checked against MPFR: %zu phases x 6, mismatches %lld, %.1f s on %d threads\n", smallest.size(),
           (long long)mismatches.load(), seconds(start), threads);
    return mismatches == 0 ? 0 : 1;
}

int search(int64_t count, int threads) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int64_t> atanHard{0}, cartHard{0}, mismatches{0};
    std::mutex lock;
    parallelFor(count, threads, [&](int64_t begin, int64_t end) {
        // The seed depends on the chunk and not on the thread: begin 0 gives 1, begin 4096 gives
        // 2. The thread count therefore does not change which inputs are tried, only the order of
        // the printed lines.
        std::mt19937 rng(static_cast<uint32_t>(begin / 4096 + 1));
        for (int64_t k = begin; k < end; ++k) {
            // Finite floats of every exponent; phases mostly within a few turns.
            const uint32_t yb = rng() & 0xFF7FFFFFu, xb = rng() & 0xFF7FFFFFu;
            // The masks clear bit 23, the lowest exponent bit, so the exponent field cannot be 255
            // and neither infinity nor NaN comes up.
            const float y = floatOfBits(yb), x = floatOfBits(xb);
            // Inputs the fast path decides are not compared with MPFR, which keeps large counts
            // affordable.
            if (y != 0 && !fastDecides(atan2Fast(y, x), kAtanFastBound)) {
                ++atanHard;
                const ComplexFloat z = {x, y};
                float m, p;
                zelcbCartToPolar(&z, &m, &p, 1);
                const bool ok = bitsOfFloat(p) == mpfrAtan2Bits(y, x);
                mismatches += !ok;
                // Taken after the MPFR work, so other threads wait only for the printing.
                std::lock_guard<std::mutex> g(lock);
                printf("atan2 %s y %08x x %08x -> %08x\n", ok ? "ok" : "MISMATCH", yb, xb, bitsOfFloat(p));
            }
            const float mag = floatOfBits(rng() & 0x7F7FFFFFu);
            const uint32_t pb = (rng() & 0x80000000u) | (0x3C000000u + rng() % 0x8800000u);  // 2^-7..2^10
            // One phase in eight is drawn from the whole finite range, so large reductions are
            // tried too.
            const float phase = floatOfBits(k % 8 == 0 ? (rng() & 0xFF7FFFFFu) : pb);
            const Cart c = fastCartesian(mag, phase);
            // One open part is enough; the input counts once, and both parts are then checked.
            if (!fastDecides(c.re, kPolarFastBound) || !fastDecides(c.im, kPolarFastBound)) {
                ++cartHard;
                const bool ok = polarMatches(mag, phase);
                mismatches += !ok;
                std::lock_guard<std::mutex> g(lock);
                printf("polar %s mag %08x phase %08x\n", ok ? "ok" : "MISMATCH", bitsOfFloat(mag),
                       bitsOfFloat(phase));
            }
        }
    });
    printf(
        "%lld random inputs: atan2 accurate path %lld, polar accurate path %lld, mismatches %lld, %.1f s\n",
        (long long)count, (long long)atanHard.load(), (long long)cartHard.load(),
        (long long)mismatches.load(), seconds(start));
    return mismatches == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments the program runs tables up to order 29 on 6 threads.
    const std::string mode = argc > 1 ? argv[1] : "tables";
    const auto arg = [&](int i, long long fallback) { return argc > i ? atoll(argv[i]) : fallback; };
    if (mode == "tables") return tables(static_cast<int>(arg(2, 29)), static_cast<int>(arg(3, 6)));
    if (mode == "phases") return phases(static_cast<int>(arg(2, 6)));
    if (mode == "search") return search(arg(2, 100000000), static_cast<int>(arg(3, 6)));
    fprintf(
        stderr,
        "usage: trig_exhaustive tables [maxOrder] [threads] | phases [threads] | search [count] [threads]\n");
    // Status 2 marks a run that could not be made, as when a table gets no memory; 1 means
    // mismatches.
    return 2;
}
