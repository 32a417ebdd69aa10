/* A program linked statically (-static) against an installed libvantorel.a: failed checks
 * in the recoverable error mode of vantorel_embed.h return with their reports and leave the
 * buffers alone, and the functions compute on afterwards. Exits 0 when all of it holds. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vantorel.h"
#include "vantorel_embed.h"

static int failures = 0;
static int reportCount = 0;
static int32_t lastStatus = 0;
static const char* lastFunction = "";
static const char* lastMessage = "";

/* The handler keeps the pointers, not copies of the strings. A null message is replaced so that
   strcmp in expectReport always has a string, and the returned status is what zelsbIir is later
   expected to hand back. */
static int32_t note(int32_t status, const char* functionName, const char* message, const char* sourceFile,
                    int32_t line) {
    (void)sourceFile;
    (void)line;
    ++reportCount;
    lastStatus = status;
    lastFunction = functionName;
    lastMessage = message ? message : "(null)";
    return status;
}

static void expect(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

/* The one report of the call just made. */
static void expectReport(int32_t status, const char* function, const char* message) {
    /* Exactly one report must have arrived since the last reset: a silent failure leaves 0 and a
       doubled report leaves 2, and both count as failures even if the text matches. */
    if (reportCount != 1 || lastStatus != status || strcmp(lastFunction, function) != 0 ||
        strcmp(lastMessage, message) != 0) {
        fprintf(stderr, "%d reports, last %d %s \"%s\"; expected %d %s \"%s\"\n", reportCount,
                (int)lastStatus, lastFunction, lastMessage, (int)status, function, message);
        ++failures;
    }
    /* Reset after a mismatch too, so that one wrong report does not spoil the check of the next
       call. */
    reportCount = 0;
}

int main(void) {
    float v[4] = {-1, 2, -3, 4};
    static const float original[4] = {-1, 2, -3, 4};
    /* Two feed-forward values, then two feedback ones. The impulse gives 1, 0.5, 0.25, 0.125, all
       powers of two, so the comparison with decay can be exact. */
    static const float taps[4] = {1, 0, 1, -0.5f}; /* y = x + 0.5 y[-1] */
    static const float impulse[4] = {1, 0, 0, 0};
    static const float decay[4] = {1, 0.5f, 0.25f, 0.125f};
    float y[4], samps[16 + 2] = {1};
    IirState st;
    int i;

    expect(zelSetErrorMode(1) == 0, "the mode at start-up is 0");
    expect(zelSetErrorHandler(note) != NULL, "a handler at start-up");

    zelsbAbs1(v, 0);
    expectReport(StatusBadArgument, "zelsbAbs1", "len<=0");
    /* Order 40 is far beyond the four floats of v, so the call has to be refused before it touches
       the buffer; the memcmp below checks that. */
    zelsRealFft(v, 40, FftForward);
    expectReport(StatusBadArgument, "zelsRealFft", "order>31");
    expect(memcmp(v, original, sizeof v) == 0, "failed calls leave the buffer alone");
    /* An all-zero state stands for a filter that was never initialized; stack garbage would make
       the expected report a matter of chance. */
    memset(&st, 0, sizeof st);
    expect(zelsbIir(&st, v, y, 4) == StatusBadArgument, "zelsbIir returns the handler's result");
    expectReport(StatusBadArgument, "zelsbIir", "IIR filter wasn't initialized");
    /* An order of 2^29 would call for far more coefficients than the four in taps, so the failure
       must be reported before they are read. */
    zelsIirInit(IirTypeDirect, taps, 1 << 29, &st);
    expectReport(StatusNoMemory, "zelsIirInit", "insufficiency of memory for IIR filter state");
    expect(zelGetErrorStatus() == StatusNoMemory, "the stored status is the last one reported");

    zelsbAbs1(v, 4);
    for (i = 0; i < 4; ++i) expect(v[i] == (float)(i + 1), "abs");
    zelsRealFft(samps, 4, FftForward);
    for (i = 0; i <= 8; ++i)
        expect(samps[2 * i] == 1.0f && samps[2 * i + 1] == 0.0f, "flat spectrum of an impulse");
    zelsIirInit(IirTypeDirect, taps, 1, &st);
    expect(zelsbIir(&st, impulse, y, 4) == StatusOk, "an IIR block after the failures");
    for (i = 0; i < 4; ++i) expect(y[i] == decay[i], "IIR impulse response");
    expect(zelIirFree(&st) == StatusOk, "free");
    /* The last expectReport left the count at 0, so anything here comes from the valid calls since
       then. */
    expect(reportCount == 0, "no reports from valid calls");

    expect(zelSetErrorHandler(NULL) == note, "the previous handler comes back");
    expect(zelSetErrorMode(0) == 1, "the previous mode comes back");
    if (failures) return 1;
    printf("vantorel %d.%d.%d: static consumer checks passed\n", VANTOREL_VERSION_MAJOR,
           VANTOREL_VERSION_MINOR, VANTOREL_VERSION_PATCH);
    return 0;
}
