/* vantorel: recoverable errors for programs that link the static library. */
#ifndef VANTOREL_EMBED_H
#define VANTOREL_EMBED_H

/** @file vantorel_embed.h
 * @brief Error mode and error handler of the process-wide error context, for programs
 * that link the static library `libvantorel.a` (CMake: `vantorel::vantorel_static`).
 *
 * The shared library and the DLLs do not contain these three functions: there a failed
 * check always ends the process (see @ref errors_page). A program that links the static
 * library can instead have failed checks hand control back: set a non-zero error mode, or
 * install a handler of its own, or both. See @ref embed_page for the whole story.
 *
 * In a non-zero mode a function whose check fails returns right after its report and has
 * written nothing (the exceptions are listed under "What a function does after a report"
 * on the error page); a function that returns a status returns the handler's result. The
 * function name, message and unit that the handler receives are the ones each function's
 * reference lists under *Failures*.
 *
 * @par Threads
 * Each of the three functions reads or writes one word of the error context atomically,
 * so it may be called from any thread at any time, also while other threads are inside
 * the library: a report made at the same moment on another thread sees either the old or
 * the new mode and handler. The mode and the handler are process-wide, so a program
 * normally sets them once, before its threads start calling the library. The handler runs
 * on the thread of the failing call; when failing calls can happen on several threads at
 * once, the handler must be safe to call concurrently. The stored status is one word for
 * the whole process: it holds the status of the latest stored report of any thread.
 * Creating and releasing FFT tables still needs the serialisation that vantorel.h
 * describes, failing or not. */

#include <stdint.h>

#include "vantorel.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @defgroup embed Recoverable errors (static library only)
 * @brief Error mode, error handler and stored status; declared in vantorel_embed.h.
 * @{ */

/** An error handler: called once for every report, on the thread of the failing call.
 * @param status        the reported status (StatusBadArgument, StatusNoMemory or
 *                      StatusBacktrace)
 * @param functionName  the reporting function, e.g. "zelsbAbs1"; "zelsbCopy" for the
 *                      internal block copy of the IIR filter objects
 * @param message       the failed check, e.g. "len<=0"; null in every StatusBacktrace
 *                      report
 * @param sourceFile    the source unit that holds the check, e.g. "zelvec"
 * @param line          the line of the check within that unit
 * @return the status that the reporting function hands on; functions with a status
 *         result return it, the others ignore it.
 *
 * All strings are constant and live as long as the program. The handler must return:
 * leaving it by longjmp or by a C++ exception is not supported, since some functions
 * still release memory after their report and the library is built without unwind
 * information on some platforms. To turn reports into exceptions, record them in the
 * handler and throw after the call returns, as vantorel.hpp does. */
typedef int32_t (*ZelErrorHandler)(int32_t status, const char* functionName, const char* message,
                                   const char* sourceFile, int32_t line);

/** Sets the error mode and returns the previous one. Mode 0, the mode at start-up, makes
 * the default handler end the process with exit code 1; with any other mode the default
 * handler returns the reported status, so the failing function returns. The mode is read
 * only by the default handler: a handler of the program's own decides for itself.
 * @param mode  0, or any other value for recoverable errors
 * @return the mode before the call */
VANTOREL_API int32_t VANTOREL_CALL zelSetErrorMode(int32_t mode);

/** Installs the handler that every report calls, and returns the previous one. At
 * start-up the handler is the library's default handler (see zelSetErrorMode); its
 * address, returned by the first call, can be installed again later. A null handler
 * installs the default handler.
 * @param handler  the new handler, or null for the default handler
 * @return the handler before the call (never null) */
VANTOREL_API ZelErrorHandler VANTOREL_CALL zelSetErrorHandler(ZelErrorHandler handler);

/** The stored status: StatusOk until the first report, then the status of the latest
 * report other than StatusBacktrace. Nothing resets it, and no function decides
 * anything by it; a program that wants to know whether one particular call failed
 * installs a handler.
 * @return the stored status */
VANTOREL_API int32_t VANTOREL_CALL zelGetErrorStatus(void);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* VANTOREL_EMBED_H */
