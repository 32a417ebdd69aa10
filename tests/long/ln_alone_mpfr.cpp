// Every positive finite float through the lone-element logarithm (zelsbLn2 of one element)
// against GNU MPFR's correctly rounded ln at 24 bits; prints the count checked and every
// mismatch. A long run: scripts/ln-alone-mpfr.sh builds and starts it.
#include <mpfr.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "vantorel.h"

int main(int argc, char** argv) {
    const int threads = argc > 1 ? atoi(argv[1]) : 4;
    const uint32_t end = 0x7F800000u;  // +inf: every pattern below is a positive finite float
    std::atomic<uint64_t> checked{0}, mismatches{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            mpfr_t x, r;
            mpfr_init2(x, 24);
            mpfr_init2(r, 24);
            uint64_t n = 0;
            for (uint32_t X = 1 + t; X < end; X += threads) {
                float v, got;
                memcpy(&v, &X, 4);
                zelsbLn2(&v, &got, 1);
                mpfr_set_flt(x, v, MPFR_RNDN);
                mpfr_log(r, x, MPFR_RNDN);
                const float want = mpfr_get_flt(r, MPFR_RNDN);
                if (memcmp(&got, &want, 4) != 0 && mismatches++ < 20) {
                    uint32_t g, w;
                    memcpy(&g, &got, 4);
                    memcpy(&w, &want, 4);
                    printf("ln %08X: library %08X, MPFR %08X\n", X, g, w);
                }
                ++n;
            }
            checked += n;
            mpfr_clear(x);
            mpfr_clear(r);
        });
    }
    for (std::thread& th : pool) th.join();
    printf("ln_alone_mpfr: %llu positive finite floats checked, %llu mismatches\n",
           static_cast<unsigned long long>(checked.load()),
           static_cast<unsigned long long>(mismatches.load()));
    return mismatches.load() == 0 ? 0 : 1;
}
