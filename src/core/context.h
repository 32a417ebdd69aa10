// The process-wide error context: stored status, error mode, handler and the
// slot arrays of the FFT table cache; reporting and the status texts.
#pragma once

#include <stdint.h>

#include "vantorel.h"

namespace vantorel {

using ErrorHandler = int32_t (*)(int32_t status, const char* functionName, const char* message,
                                 const char* sourceFile, int32_t line);

constexpr int kCacheSlots = 32;

struct ErrorContext {
    int32_t status;
    int32_t mode;
    ErrorHandler handler;
    void* bitReversalLists[kCacheSlots];
    void* largeTwiddleTables[kCacheSlots];
    void* twiddleGroupTables[kCacheSlots];
    void* realSplitTables[kCacheSlots];
    void* ccsMergeTables[kCacheSlots];
};

ErrorContext* getErrorContext();
int32_t getErrorStatus();
void setErrorStatus(int32_t status);
int32_t getErrorMode();
int32_t reportError(int32_t status, const char* functionName, const char* message, const char* sourceFile,
                    int32_t line);
int32_t defaultErrorHandler(int32_t status, const char* functionName, const char* message,
                            const char* sourceFile, int32_t line);

// A failed argument check: reports StatusBadArgument; its callers return right after.
inline void badArgument(const char* functionName, const char* message, const char* sourceFile, int32_t line) {
    reportError(StatusBadArgument, functionName, message, sourceFile, line);
}

// The fixed text of a status code; "Unknown error or status code" for codes without one.
const char* statusText(int32_t status);

// Never exported from the shared module: the tests, and through vantorel_embed.h the hosts
// of the static library, run the failure paths in a mode other than 0. Each returns the
// previous value; a null handler installs defaultErrorHandler.
int32_t setErrorMode(int32_t mode);
ErrorHandler setErrorHandler(ErrorHandler handler);

}  // namespace vantorel
