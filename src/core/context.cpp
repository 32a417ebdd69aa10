// The process-wide error context and the reporting operations.
#include "core/context.h"

#include <stdlib.h>

#include "vantorel.h"

namespace vantorel {

namespace {

// Constant-initialised, so the context is part of the module image and
// loading the module runs no code of the library's own.
constinit ErrorContext context = {StatusOk, 0, defaultErrorHandler, {}, {}, {}, {}, {}};

}  // namespace

ErrorContext* getErrorContext() { return &context; }

// Status, mode and handler are each one word, read and written atomically, so that a
// static-library host may set the mode or the handler while other threads run calls. The
// compilers' atomic built-ins, since emscripten's C++ library has no std::atomic_ref.
int32_t getErrorStatus() { return __atomic_load_n(&context.status, __ATOMIC_RELAXED); }

void setErrorStatus(int32_t status) { __atomic_store_n(&context.status, status, __ATOMIC_RELAXED); }

int32_t getErrorMode() { return __atomic_load_n(&context.mode, __ATOMIC_RELAXED); }

int32_t setErrorMode(int32_t mode) { return __atomic_exchange_n(&context.mode, mode, __ATOMIC_RELAXED); }

// Release and acquire: a handler sees whatever its installer wrote before installing it.
ErrorHandler setErrorHandler(ErrorHandler handler) {
    if (handler == nullptr) handler = defaultErrorHandler;
    return __atomic_exchange_n(&context.handler, handler, __ATOMIC_ACQ_REL);
}

int32_t reportError(int32_t status, const char* functionName, const char* message, const char* sourceFile,
                    int32_t line) {
    // Pass-on reports must not overwrite the status of the report they pass on.
    if (status != StatusBacktrace && status != StatusAutotrace) {
        setErrorStatus(status);
        if (status == StatusOk) return StatusOk;
    }
    const ErrorHandler handler = __atomic_load_n(&context.handler, __ATOMIC_ACQUIRE);
    return handler(status, functionName, message, sourceFile, line);
}

int32_t defaultErrorHandler(int32_t status, const char*, const char*, const char*, int32_t) {
    if (getErrorMode() == 0) exit(1);
    return status;
}

const char* statusText(int32_t status) {
    switch (status) {
        case StatusOk: return "No Error";
        case StatusBacktrace: return "Backtrace";
        case StatusInternal: return "Internal error (bad state)";
        case StatusNoMemory: return "Out of memory";
        case StatusBadArgument: return "Bad argument";
        case StatusUnsupported: return "Unsupported function";
        case StatusNoConvergence: return "Iteration convergence failed";
        case StatusAutotrace: return "Autotrace call";
        case StatusNullPointer: return "Null pointer";
        case StatusBadPointer: return "Bad pointer";
        case StatusBadStructure: return "Bad data structure";
        case StatusBadLength: return "Bad vector length";
        default: return "Unknown error or status code";
    }
}

}  // namespace vantorel
