// The error mode, handler and stored status for hosts of the static library
// (vantorel_embed.h); the shared module is built without this unit.
#include "vantorel_embed.h"

#include <stdint.h>

#include "core/context.h"

int32_t VANTOREL_CALL zelSetErrorMode(int32_t mode) { return vantorel::setErrorMode(mode); }

ZelErrorHandler VANTOREL_CALL zelSetErrorHandler(ZelErrorHandler handler) {
    return vantorel::setErrorHandler(handler);
}

int32_t VANTOREL_CALL zelGetErrorStatus(void) { return vantorel::getErrorStatus(); }
