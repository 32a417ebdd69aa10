/* A host of our own for the LV2 plugin: it loads the module from the bundle, runs it in
 * blocks of many sizes, with input and output in one buffer, across a change of settings and
 * with out-of-range control values, and compares every output bit for bit with the
 * library's own result for the same blocks.
 *
 *   lv2_blocks BUNDLE/vantorel_filter.so
 */
#include <dlfcn.h>
#include <lv2/core/lv2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference.h"
#include "vantorel_filter.h"

#define RATE 48000.0
#define LENGTH 20000

static int failures = 0;

/* The runtime's allocator, counted while `counting` is set: the module's calls to malloc, calloc,
 * realloc and free bind to these (the program exports them), so a count of 0 over run() shows
 * that the plugin allocates nothing there. Sanitizer builds keep their own allocator. */
#if defined(__SANITIZE_ADDRESS__)
#define ALLOCATIONS_COUNTED 0
static long allocations = 0;
static int counting = 0;
#else
#define ALLOCATIONS_COUNTED 1
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);
static long allocations = 0;
static int counting = 0;
void* malloc(size_t size) {
    allocations += counting;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocations += counting;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    allocations += counting;
    return __libc_realloc(block, size);
}
void free(void* block) {
    allocations += counting && block;
    __libc_free(block);
}
#endif

static void check(int ok, const char* what) {
    printf("%s  %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* Noise with an impulse and a run of large values, to give every step something to round. */
static void makeInput(float* x) {
    uint32_t seed = 12345u;
    int i;
    for (i = 0; i < LENGTH; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = (float)((seed >> 8) / 8388608.0 - 1.0) * 0.5f;
    }
    x[100] = 1.0f;
    for (i = 5000; i < 5100; ++i) x[i] = 0.999f;
}

typedef struct Host {
    const LV2_Descriptor* plugin;
    LV2_Handle handle;
    float controls[4]; /* type, frequency, Q, gain */
} Host;

static int hostOpen(Host* h, const LV2_Descriptor* plugin, const float controls[4]) {
    int port;
    h->plugin = plugin;
    counting = 1;
    h->handle = plugin->instantiate(plugin, RATE, ".", NULL);
    counting = 0;
    if (!h->handle) return -1;
    memcpy(h->controls, controls, sizeof h->controls);
    for (port = 0; port < 4; ++port)
        plugin->connect_port(h->handle, FilterPortType + port, &h->controls[port]);
    plugin->activate(h->handle);
    return 0;
}

/* Runs n samples in blocks of the cycled sizes; with inPlace the output buffer is the input. */
static void hostRun(Host* h, const float* in, float* out, int n, const int32_t* blocks, int blockCount,
                    int inPlace) {
    int done = 0, next = 0;
    if (inPlace) memcpy(out, in, (size_t)n * sizeof(float));
    while (done < n) {
        const int count = n - done < blocks[next] ? n - done : blocks[next];
        h->plugin->connect_port(h->handle, FilterPortIn, (void*)(inPlace ? out + done : in + done));
        h->plugin->connect_port(h->handle, FilterPortOut, out + done);
        counting = 1;
        h->plugin->run(h->handle, (uint32_t)count);
        counting = 0;
        done += count;
        next = (next + 1) % blockCount;
    }
}

static void hostClose(Host* h) {
    h->plugin->deactivate(h->handle);
    h->plugin->cleanup(h->handle);
}

static int sameBits(const float* a, const float* b, int n) {
    return memcmp(a, b, (size_t)n * sizeof(float)) == 0;
}

int main(int argc, char** argv) {
    static const struct {
        const char* name;
        int32_t blocks[8];
        int count;
        int inPlace;
    } patterns[] = {
        {"blocks of 1", {1}, 1, 0},
        {"blocks of 2", {2}, 1, 0},
        {"blocks of 64", {64}, 1, 0},
        {"blocks of 257", {257}, 1, 0},
        {"one block", {LENGTH}, 1, 0},
        {"blocks of 1, 2, 3, 5, 8, 13", {1, 2, 3, 5, 8, 13}, 6, 0},
        {"blocks of 64, in place", {64}, 1, 1},
        {"blocks of 1000, in place", {1000}, 1, 1},
        {"blocks of 255, 1, 7, in place", {255, 1, 7}, 3, 1},
    };
    static const float settings[4][4] = {
        {FilterLowPass, 800.0f, 0.7071f, 0.0f},
        {FilterHighPass, 2500.0f, 1.5f, 0.0f},
        {FilterBandPass, 1200.0f, 4.0f, 0.0f},
        {FilterPeaking, 3000.0f, 2.0f, -9.0f},
    };
    static float in[LENGTH], out[LENGTH], ref[LENGTH], single[LENGTH];
    const LV2_Descriptor* (*entry)(uint32_t);
    const LV2_Descriptor* plugin;
    char what[160];
    void* module;
    size_t p;
    int s;

    if (argc != 2) {
        fprintf(stderr, "usage: lv2_blocks PLUGIN_MODULE\n");
        return 2;
    }
    module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    *(void**)&entry = dlsym(module, "lv2_descriptor");
    plugin = entry ? entry(0) : NULL;
    check(plugin && strcmp(plugin->URI, FILTER_URI) == 0 && entry(1) == NULL, "one plugin, " FILTER_URI);
    if (!plugin) return 1;
    check(dlsym(module, "zelsbIirl") == NULL, "the library's names stay inside the module");
    makeInput(in);

    for (s = 0; s < 4; ++s) {
        const FilterParams params =
            filterParams(settings[s][0], settings[s][1], settings[s][2], settings[s][3], RATE);
        for (p = 0; p < sizeof patterns / sizeof patterns[0]; ++p) {
            Host host;
            RefFilter filter;
            if (hostOpen(&host, plugin, settings[s]) != 0 || refInit(&filter, &params, RATE) != 0) {
                check(0, "instantiate");
                continue;
            }
            hostRun(&host, in, out, LENGTH, patterns[p].blocks, patterns[p].count, patterns[p].inPlace);
            refRun(&filter, in, ref, LENGTH, patterns[p].blocks, patterns[p].count);
            snprintf(what, sizeof what, "type %d, %s: the library's bits", s, patterns[p].name);
            check(sameBits(out, ref, LENGTH), what);
            /* Activating again clears the delay line: the same input gives the same output. */
            host.plugin->activate(host.handle);
            hostRun(&host, in, single, LENGTH, patterns[p].blocks, patterns[p].count, patterns[p].inPlace);
            if (p == 0) {
                snprintf(what, sizeof what, "type %d: activate starts afresh", s);
                check(sameBits(single, out, LENGTH), what);
            }
            hostClose(&host);
        }
        /* How much the grouping into pairs moves the output: single steps against one block. */
        {
            static const int32_t one[1] = {1}, whole[1] = {LENGTH};
            RefFilter a, b;
            double worst = 0.0, peak = 0.0;
            int differ = 0, i;
            refInit(&a, &params, RATE), refInit(&b, &params, RATE);
            refRun(&a, in, single, LENGTH, one, 1);
            refRun(&b, in, ref, LENGTH, whole, 1);
            for (i = 0; i < LENGTH; ++i) {
                const double d = fabs((double)single[i] - ref[i]);
                differ += single[i] != ref[i];
                if (d > worst) worst = d;
                if (fabs(ref[i]) > peak) peak = fabs(ref[i]);
            }
            printf(
                "      type %d: blocks of 1 against one block: %d of %d samples differ, by at most %.3g "
                "(%.3g of the peak)\n",
                s, differ, LENGTH, worst, worst / peak);
            snprintf(what, sizeof what, "type %d: the groupings agree within float rounding", s);
            check(worst <= 1e-5 * peak, what);
        }
    }

    /* A change of settings at a block boundary: the new section goes on from the delay line. */
    {
        static const int32_t blocks[1] = {64};
        const float after[4] = {FilterHighPass, 300.0f, 0.9f, 0.0f};
        const FilterParams pa =
            filterParams(settings[0][0], settings[0][1], settings[0][2], settings[0][3], RATE);
        const FilterParams pb = filterParams(after[0], after[1], after[2], after[3], RATE);
        Host host;
        RefFilter filter;
        hostOpen(&host, plugin, settings[0]);
        hostRun(&host, in, out, 6400, blocks, 1, 0);
        memcpy(host.controls, after, sizeof after);
        hostRun(&host, in + 6400, out + 6400, LENGTH - 6400, blocks, 1, 0);
        hostClose(&host);
        refInit(&filter, &pa, RATE);
        refRun(&filter, in, ref, 6400, blocks, 1);
        refRedesign(&filter, &pb, RATE);
        refRun(&filter, in + 6400, ref + 6400, LENGTH - 6400, blocks, 1);
        check(sameBits(out, ref, LENGTH), "a change of settings between blocks keeps the filter's state");
    }

    /* Control values outside the ports' ranges: the plugin filters with the nearest valid
     * settings and the host goes on (a refused library call would end the process). */
    {
        static const struct {
            float raw[4];
            FilterParams want;
        } cases[] = {
            {{NAN, NAN, NAN, NAN}, {FilterLowPass, 1000.0, 0.7071, 0.0}},
            {{7.0f, 1e9f, -1.0f, 100.0f}, {FilterPeaking, 20000.0, 0.1, 24.0}},
            {{-3.0f, 0.0f, 1e30f, -INFINITY}, {FilterLowPass, 10.0, 20.0, -24.0}},
            {{2.4f, INFINITY, 0.0f, 0.0f}, {FilterBandPass, 20000.0, 0.1, 0.0}},
            {{2.6f, 1000.0f, 1.0f, 0.0f}, {FilterPeaking, 1000.0, 1.0, 0.0}},
        };
        static const int32_t blocks[1] = {128};
        size_t c;
        for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
            Host host;
            RefFilter filter;
            hostOpen(&host, plugin, cases[c].raw);
            hostRun(&host, in, out, LENGTH, blocks, 1, 0);
            hostClose(&host);
            refInit(&filter, &cases[c].want, RATE);
            refRun(&filter, in, ref, LENGTH, blocks, 1);
            snprintf(what, sizeof what, "controls (%g, %g, %g, %g) filter as type %d, %g Hz, Q %g, %g dB",
                     cases[c].raw[0], cases[c].raw[1], cases[c].raw[2], cases[c].raw[3], cases[c].want.type,
                     cases[c].want.frequency, cases[c].want.q, cases[c].want.gainDb);
            check(sameBits(out, ref, LENGTH), what);
        }
    }
    /* The sample rate bounds the frequency: 20 kHz asked at 8000 Hz is 0.45 * 8000 Hz. */
    {
        const FilterParams p = filterParams(FilterLowPass, 20000.0f, 1.0f, 0.0f, 8000.0);
        check(p.frequency == 3600.0, "the frequency stays under the Nyquist frequency");
    }
    check(plugin->instantiate(plugin, 0.0, ".", NULL) == NULL &&
              plugin->instantiate(plugin, NAN, ".", NULL) == NULL,
          "a sample rate of 0 or NaN is refused at instantiation");

    /* Every run() above, and a change of settings at the start of one, allocated nothing; the
     * instances themselves were allocated (which shows the count sees the module's calls). */
    if (ALLOCATIONS_COUNTED) {
        Host host;
        long atInstantiate, inRuns;
        allocations = 0;
        hostOpen(&host, plugin, settings[1]);
        atInstantiate = allocations;
        allocations = 0;
        {
            static const int32_t blocks[2] = {64, 33};
            hostRun(&host, in, out, LENGTH / 2, blocks, 2, 0);
            host.controls[1] = 4000.0f;
            hostRun(&host, in, out, LENGTH / 2, blocks, 2, 1);
        }
        inRuns = allocations;
        hostClose(&host);
        snprintf(what, sizeof what, "no allocation in run() (%ld counted), %ld at instantiation", inRuns,
                 atInstantiate);
        check(inRuns == 0 && atInstantiate > 0, what);
    } else {
        printf("skip  allocation count: the sanitizer's allocator is not counted\n");
    }

    dlclose(module);
    printf("%d checks failed\n", failures);
    return failures ? 1 : 0;
}
