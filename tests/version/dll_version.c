/* Reads the version resource of the DLL named on the command line, as Windows does for its
 * file properties, and checks it against the version in the header. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "vantorel.h"

/* Two steps are needed because # does not expand its argument: with a major version of 1, STR
   gives "1", while STR2 alone would give the macro's name. */
#define STR2(x) #x
#define STR(x) STR2(x)
#define VERSION_TEXT \
    STR(VANTOREL_VERSION_MAJOR) "." STR(VANTOREL_VERSION_MINOR) "." STR(VANTOREL_VERSION_PATCH)

static int failures = 0;

/* Looks only in the 040904B0 string table, so a string stored under another language or code page
   counts as missing. A mismatch is counted rather than ending the run, so one run reports them
   all. */
static void expectText(void* info, const char* key, const char* want) {
    char path[96];
    char* text = NULL;
    UINT len = 0;
    snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", key);
    /* On success text points into info, so there is nothing to free. */
    if (!VerQueryValueA(info, path, (void**)&text, &len) || text == NULL) {
        fprintf(stderr, "%s: missing\n", key);
        ++failures;
        return;
    }
    if (strcmp(text, want) != 0) {
        fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", key, text, want);
        ++failures;
    }
}

int main(int argc, char** argv) {
    static char info[8192];
    DWORD handle = 0, size;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT len = 0;
    /* Major goes in the high word and minor in the low: 1.2 gives 0x00010002. */
    const DWORD wantMs = (VANTOREL_VERSION_MAJOR << 16) | VANTOREL_VERSION_MINOR;
    /* The low word stays zero, so the fourth part of the file and product versions must be 0. */
    const DWORD wantLs = (DWORD)VANTOREL_VERSION_PATCH << 16;
    if (argc != 2) return 2;
    size = GetFileVersionInfoSizeA(argv[1], &handle);
    /* The size is checked before the read so that the resource cannot overrun info; one above 8192
       bytes is reported as absent too. */
    if (size == 0 || size > sizeof info || !GetFileVersionInfoA(argv[1], 0, size, info)) {
        fprintf(stderr, "%s: no version resource\n", argv[1]);
        return 1;
    }
    /* The order matters: fixed is read only once the query has succeeded and len covers the whole
       structure. */
    if (!VerQueryValueA(info, "\\", (void**)&fixed, &len) || len < sizeof *fixed ||
        fixed->dwSignature != 0xFEEF04BDu) {
        fprintf(stderr, "no fixed file information\n");
        return 1;
    }
    if (fixed->dwFileVersionMS != wantMs || fixed->dwFileVersionLS != wantLs ||
        fixed->dwProductVersionMS != wantMs || fixed->dwProductVersionLS != wantLs) {
        fprintf(stderr, "file version %08lX.%08lX, product version %08lX.%08lX, expected %08lX.%08lX\n",
                (unsigned long)fixed->dwFileVersionMS, (unsigned long)fixed->dwFileVersionLS,
                (unsigned long)fixed->dwProductVersionMS, (unsigned long)fixed->dwProductVersionLS,
                (unsigned long)wantMs, (unsigned long)wantLs);
        ++failures;
    }
    if (fixed->dwFileType != VFT_DLL) {
        fprintf(stderr, "file type %lu, expected a DLL\n", (unsigned long)fixed->dwFileType);
        ++failures;
    }
    expectText(info, "FileVersion", VERSION_TEXT);
    expectText(info, "ProductVersion", VERSION_TEXT);
    expectText(info, "ProductName", "vantorel");
    expectText(info, "OriginalFilename", "vantorel.dll");
    /* The pointer size is this program's own, so it must be built for the same word size as the
       DLL it checks. */
    expectText(info, "FileDescription",
               sizeof(void*) == 8 ? "vantorel signal-processing library (64-bit)"
                                  : "vantorel signal-processing library (32-bit)");
    return failures == 0 ? 0 : 1;
}
