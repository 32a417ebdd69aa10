/* The library's own result for the plugin on a file of raw little-endian 32-bit floats:
 *
 *   lv2_reference TYPE FREQ Q GAIN RATE BLOCKS IN.f32 OUT.f32
 *
 * TYPE, FREQ, Q and GAIN as the plugin's control ports take them, RATE the sample rate and
 * BLOCKS the block sizes of consecutive calls, comma-separated and repeated ("1", "64",
 * "3,5,1"). Prints the float section that was designed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "reference.h"

static float* readAll(const char* path, ptrdiff_t* count) {
    FILE* f = fopen(path, "rb");
    float* data;
    long bytes;
    if (!f || fseek(f, 0, SEEK_END) != 0 || (bytes = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) return NULL;
    *count = (ptrdiff_t)(bytes / (long)sizeof(float));
    data = malloc((size_t)(*count + 1) * sizeof(float));
    if (data && fread(data, sizeof(float), (size_t)*count, f) != (size_t)*count) free(data), data = NULL;
    fclose(f);
    return data;
}

int main(int argc, char** argv) {
    int32_t blocks[64];
    int blockCount = 0;
    char* cursor;
    ptrdiff_t n = 0;
    float *in, *out;
    double rate;
    FilterParams params;
    RefFilter filter;
    FILE* f;

    if (argc != 9) {
        fprintf(stderr, "usage: lv2_reference TYPE FREQ Q GAIN RATE BLOCKS IN.f32 OUT.f32\n");
        return 2;
    }
    rate = strtod(argv[5], NULL);
    params = filterParams((float)strtod(argv[1], NULL), (float)strtod(argv[2], NULL),
                          (float)strtod(argv[3], NULL), (float)strtod(argv[4], NULL), rate);
    for (cursor = argv[6]; blockCount < 64 && *cursor; cursor += *cursor == ',') {
        const long size = strtol(cursor, &cursor, 10);
        if (size <= 0 || (*cursor && *cursor != ',')) {
            fprintf(stderr, "BLOCKS: positive sizes separated by commas\n");
            return 2;
        }
        blocks[blockCount++] = (int32_t)size;
    }
    if (blockCount == 0) {
        fprintf(stderr, "BLOCKS: at least one size\n");
        return 2;
    }
    if (!(in = readAll(argv[7], &n)) || n == 0) {
        fprintf(stderr, "%s: cannot read samples\n", argv[7]);
        return 1;
    }
    out = malloc((size_t)n * sizeof(float));
    if (!out || refInit(&filter, &params, rate) != 0) {
        fprintf(stderr, "design refused\n");
        return 1;
    }
    printf("section b0 b1 b2 a0 a1 a2:");
    {
        float section[6];
        int i;
        filterDesign(&params, rate, section);
        for (i = 0; i < 6; ++i) printf(" %.9g", section[i]);
        printf("\n");
    }
    refRun(&filter, in, out, n, blocks, blockCount);
    f = fopen(argv[8], "wb");
    if (!f || fwrite(out, sizeof(float), (size_t)n, f) != (size_t)n || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", argv[8]);
        return 1;
    }
    free(in);
    free(out);
    return 0;
}
