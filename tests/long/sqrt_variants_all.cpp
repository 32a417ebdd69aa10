// Long run: every fast variant of the group square root that this CPU runs against the scalar
// reference, over every one of the 2^32 float patterns. The patterns go in groups of three
// consecutive ones (every pattern is an element of some group), once in each of the three
// places of a group, so that each pattern meets the shared division in every role.
//   bash scripts/sqrt-variants-all.sh [BUILD_DIR] [THREADS]
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/arch.h"
#include "core/cpu.h"
#include "vector/rootln.h"

using namespace vantorel;

namespace {

struct Variant {
    const char* name;
    SqrtGroupsFn fn;
};

// Patterns start + i for i in [0, n), in groups of three from the given shift (0, 1 or 2 in
// front of the first pattern), through the reference and each variant.
bool compareChunk(const std::vector<Variant>& variants, uint64_t start, size_t n, int shift,
                  std::vector<uint32_t>& want, std::vector<uint32_t>& got) {
    const size_t len = (n + 2) / 3 * 3 + 3;
    want.resize(len);
    for (size_t i = 0; i < len; ++i) want[i] = static_cast<uint32_t>(start + i - static_cast<uint64_t>(shift));
    got = want;
    const bool wantSign = sqrtGroupsReference(reinterpret_cast<float*>(want.data()), static_cast<ptrdiff_t>(len / 3));
    bool ok = true;
    for (const Variant& v : variants) {
        std::vector<uint32_t> in(got);
        const bool sign = v.fn(reinterpret_cast<float*>(in.data()), static_cast<ptrdiff_t>(len / 3));
        if (sign != wantSign || memcmp(in.data(), want.data(), len * 4) != 0) {
            for (size_t i = 0; i < len; ++i) {
                if (in[i] != want[i]) {
                    fprintf(stderr, "%s: input %08x (place %zu of its group) gives %08x, the reference %08x\n",
                            v.name, got[i], i % 3, in[i], want[i]);
                    break;
                }
            }
            if (sign != wantSign) fprintf(stderr, "%s: sign report differs near %08llx\n", v.name,
                                          static_cast<unsigned long long>(start));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? atoi(argv[1]) : 6;
    std::vector<Variant> variants;
#if defined(VANTOREL_X86)
    variants.push_back({"sse2", sqrtGroupsSse2});
    if (cpuHasAvx2()) variants.push_back({"avx2", sqrtGroupsAvx2});
    else printf("avx2: skipped, this CPU has no AVX2 and FMA\n");
    if (cpuHasAvx512()) variants.push_back({"avx512", sqrtGroupsAvx512});
    else printf("avx512: skipped, this CPU has no AVX-512 F/DQ/VL\n");
#endif
    if (variants.empty()) {
        printf("no fast variant on this target\n");
        return 0;
    }
    constexpr uint64_t kChunk = 3u << 16;  // patterns per piece of work
    constexpr uint64_t kTotal = uint64_t{1} << 32;
    std::atomic<uint64_t> next{0};
    std::atomic<bool> ok{true};
    std::atomic<uint64_t> done{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            std::vector<uint32_t> want, got;
            for (;;) {
                const uint64_t start = next.fetch_add(kChunk);
                if (start >= kTotal) break;
                const size_t n = static_cast<size_t>(start + kChunk <= kTotal ? kChunk : kTotal - start);
                for (int shift = 0; shift < 3; ++shift) {
                    if (!compareChunk(variants, start, n, shift, want, got)) ok = false;
                }
                done += n;
            }
        });
    }
    for (auto& t : pool) t.join();
    printf("%llu patterns, each in all three places of a group:", static_cast<unsigned long long>(done.load()));
    for (const Variant& v : variants) printf(" %s", v.name);
    printf(" %s\n", ok ? "identical to the reference" : "DIFFER from the reference");
    return ok ? 0 : 1;
}
