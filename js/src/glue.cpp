// The npm package's side of the module: the library runs in the recoverable error mode and
// the reports of a call are kept here for the JavaScript wrapper, which turns the first one
// into an exception; also the heap figure behind the package's leak test.
#include <emscripten.h>
#include <malloc.h>
#include <stdint.h>

#include "vantorel.h"
#include "vantorel_embed.h"

namespace {

struct Report {
    int32_t count;
    int32_t status;
    const char* functionName;
    const char* message;
};

Report pending;

// Keeps the first report since the last vtlTakeReports (a pass-on report follows the one it
// passes on) and returns its status, so that the failed check returns to its caller.
int32_t recordReport(int32_t status, const char* functionName, const char* message, const char*, int32_t) {
    if (pending.count++ == 0) pending = {1, status, functionName, message};
    return status;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vtlStart(void) {
    zelSetErrorMode(1);
    zelSetErrorHandler(recordReport);
}

// The number of reports since the last call; the first one's fields stay readable until the
// next.
EMSCRIPTEN_KEEPALIVE int32_t vtlTakeReports(void) {
    const int32_t count = pending.count;
    pending.count = 0;
    return count;
}

EMSCRIPTEN_KEEPALIVE int32_t vtlReportStatus(void) { return pending.status; }
EMSCRIPTEN_KEEPALIVE const char* vtlReportFunction(void) { return pending.functionName; }
EMSCRIPTEN_KEEPALIVE const char* vtlReportMessage(void) { return pending.message; }

// Bytes held by allocated blocks of the module's heap.
EMSCRIPTEN_KEEPALIVE uint32_t vtlHeapInUse(void) { return static_cast<uint32_t>(mallinfo().uordblks); }

// The fields of an IIR filter object that the wrapper reads.
EMSCRIPTEN_KEEPALIVE float* vtlIirDelayLine(const IirState* s) { return s->dlySt.delayLine; }
EMSCRIPTEN_KEEPALIVE int32_t vtlIirOrder(const IirState* s) { return s->tapSt.order; }

}  // extern "C"
