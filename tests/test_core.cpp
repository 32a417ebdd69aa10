// The error context, reporting, status texts and library memory blocks.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fstream>
#include <string>

#include "core/context.h"
#include "core/cpu.h"
#include "core/memory.h"
#include "deathtests.h"
#include "recorder.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Checks the state the library starts in, how a report changes the stored status and reaches the
// handler, and what the allocator returns for ordinary, empty, oversized and deliberately failed
// requests. Tests of the default mode, where a report ends the process, run in a child as death
// tests; those that must survive a report use fixtures built on RecordingTest. CPU detection is
// checked per platform at the end.
bool contextAsLoaded() {
    const ErrorContext* c = getErrorContext();
    if (c->status != StatusOk || c->mode != 0 || c->handler != defaultErrorHandler) return false;
    for (int i = 0; i < kCacheSlots; ++i) {
        if (c->bitReversalLists[i] || c->largeTwiddleTables[i] || c->twiddleGroupTables[i] ||
            c->realSplitTables[i] || c->ccsMergeTables[i])
            return false;
    }
    return true;
}

}  // namespace

TEST(ErrorContext, StartsAsLoadedInAFreshProcess) {
    // A re-executed child sees the context as the module image holds it.
    if (!childCanReexecute()) GTEST_SKIP() << "the emulated test program cannot execute itself again";
    // GoogleTest reads the death test style when EXPECT_EXIT runs, so it is chosen before that.
    chooseDeathTestStyle();
    // The child hands its answer back as the exit code. A mismatch gives 2, which stays distinct
    // from the 1 of a report in the default mode.
    EXPECT_EXIT(exit(contextAsLoaded() ? 0 : 2), ::testing::ExitedWithCode(0), "");
}

// Codes such as -9 and -11 are gaps between known ones, while -15, 1 and INT32_MIN lie beyond
// either end; they all have to fall back to the same text.
TEST(ErrorContext, StatusTexts) {
    const struct {
        int32_t status;
        const char* text;
    } rows[] = {
        {0, "No Error"},
        {-1, "Backtrace"},
        {-2, "Unknown error or status code"},
        {-3, "Internal error (bad state)"},
        {-4, "Out of memory"},
        {-5, "Bad argument"},
        {-6, "Unsupported function"},
        {-7, "Iteration convergence failed"},
        {-8, "Autotrace call"},
        {-9, "Unknown error or status code"},
        {-10, "Null pointer"},
        {-11, "Unknown error or status code"},
        {-12, "Bad pointer"},
        {-13, "Bad data structure"},
        {-14, "Bad vector length"},
        {-15, "Unknown error or status code"},
        {1, "Unknown error or status code"},
        {INT32_MIN, "Unknown error or status code"},
    };
    for (const auto& row : rows) EXPECT_STREQ(statusText(row.status), row.text) << row.status;
}

class Reporting : public RecordingTest {};

TEST_F(Reporting, StoresAndCallsTheHandlerByStatus) {
    // StatusOk is stored without a handler call. Backtrace and Autotrace do call the handler but
    // leave the stored status alone, so the original cause survives being passed on. The codes -2
    // and 7 have no text of their own and are still stored and reported.
    const struct {
        int32_t status;
        int32_t storedBefore;
        int32_t storedAfter;
        bool handlerCalled;
    } rows[] = {
        {StatusOk, StatusNoMemory, StatusOk, false},
        {StatusBadArgument, StatusOk, StatusBadArgument, true},
        {StatusNoMemory, StatusBadArgument, StatusNoMemory, true},
        {StatusBacktrace, StatusBadArgument, StatusBadArgument, true},
        {StatusAutotrace, StatusNoMemory, StatusNoMemory, true},
        {StatusBacktrace, StatusOk, StatusOk, true},
        {-2, StatusOk, -2, true},
        {7, StatusOk, 7, true},
    };
    for (const auto& row : rows) {
        clearReports();
        // Each row sets its own starting status, so no row depends on the one before it.
        getErrorContext()->status = row.storedBefore;
        EXPECT_EQ(reportError(row.status, "fn", "msg", "unit", 12), row.status);
        EXPECT_EQ(getErrorStatus(), row.storedAfter) << row.status;
        if (row.handlerCalled) {
            EXPECT_EQ(reports(), (std::vector<Report>{{row.status, "fn", "msg", "unit"}}));
        } else {
            EXPECT_TRUE(reports().empty()) << row.status;
        }
    }
}

TEST_F(Reporting, DefaultHandlerHandsTheStatusBackInAnotherMode) {
    // Mode 1 from SetUp stays in force, which is why the default handler returns here instead of
    // ending the process.
    setErrorHandler(defaultErrorHandler);
    EXPECT_EQ(reportError(StatusNoMemory, "fn", "msg", "unit", 1), StatusNoMemory);
    EXPECT_EQ(getErrorStatus(), StatusNoMemory);
    EXPECT_EQ(reportError(StatusBacktrace, "fn", nullptr, "unit", 2), StatusBacktrace);
    EXPECT_EQ(getErrorStatus(), StatusNoMemory);
    EXPECT_EQ(defaultErrorHandler(-13, nullptr, nullptr, nullptr, 0), -13);
}

// No RecordingTest fixture here, as its mode 1 would let the child live on. The pattern "^$"
// accepts only an empty stderr.
TEST(ReportingDeathTest, DefaultModeEndsTheProcessWithExitCode1AndNoOutput) {
    for (int32_t status : {StatusBadArgument, StatusNoMemory, StatusBacktrace, StatusAutotrace}) {
        EXPECT_EXIT(reportError(status, "fn", "msg", "unit", 1), ::testing::ExitedWithCode(1), "^$")
            << status;
    }
}

// Writes to stderr because that is the stream a death test matches against.
void printStoredStatus() { fprintf(stderr, "stored %d", static_cast<int>(getErrorStatus())); }

TEST(ReportingDeathTest, StatusIsStoredBeforeTheProcessEnds) {
    // The runtime's exit processing runs, so a handler registered with atexit sees the store.
    EXPECT_EXIT(
        {
            atexit(printStoredStatus);
            reportError(StatusBadArgument, "fn", "msg", "unit", 1);
        },
        ::testing::ExitedWithCode(1), "^stored -5$");
}

class MemoryBlocks : public RecordingTest {};

TEST_F(MemoryBlocks, AlignedWithTheStartAddressJustBelow) {
    const uintptr_t word = sizeof(void*);
    for (int32_t size : {0, 1, 3, 4, 31, 32, 33, 100, 4096, 65537}) {
        for (int repeat = 0; repeat < 8; ++repeat) {
            // Keep a few small allocations alive so the blocks start at varied addresses.
            void* spacer = malloc(static_cast<size_t>(repeat * 4 + 1));
            unsigned char* block = static_cast<unsigned char*>(libAlloc(size));
            ASSERT_NE(block, nullptr);
            const uintptr_t usable = reinterpret_cast<uintptr_t>(block);
            EXPECT_EQ(usable % 32, 0u) << size;
            // The word just below the aligned block holds the address where the underlying
            // allocation starts.
            const uintptr_t start = reinterpret_cast<uintptr_t>(reinterpret_cast<void**>(block)[-1]);
            // The gap must fit that pointer and is at most a pointer plus 31 bytes of rounding: 8
            // + 31 = 39 with 8-byte pointers.
            EXPECT_GE(usable - start, word) << size;
            EXPECT_LE(usable - start, 32 + word - 1) << size;
            memset(block, 0xA5, static_cast<size_t>(size));
            libFree(block);
            free(spacer);
        }
    }
}

TEST_F(MemoryBlocks, ElementFormsAndRelease) {
    float* floats = static_cast<float*>(libAlloc32(5));
    ASSERT_NE(floats, nullptr);
    for (int i = 0; i < 5; ++i) floats[i] = static_cast<float>(i);
    double* wide = static_cast<double*>(libAlloc64(3));
    ASSERT_NE(wide, nullptr);
    for (int i = 0; i < 3; ++i) wide[i] = i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 32, 0u);
    libFree(floats);
    libFree(wide);
    libFree(nullptr);
    // Zero elements is a valid request that yields a block to free, unlike malloc(0), which may
    // return null.
    void* empty = libAlloc32(0);
    EXPECT_NE(empty, nullptr);
    libFree(empty);
}

TEST_F(MemoryBlocks, ByteSizesBeyond32BitsAreRefused) {
    // A wrapped byte count would hand out a block shorter than asked for.
    EXPECT_EQ(libAlloc(INT32_MAX), nullptr);
    // This size fits in 32 bits by itself, but not with the room for alignment and the stored
    // address: 2147483616 + 39 is above INT32_MAX.
    EXPECT_EQ(libAlloc(INT32_MAX - 31), nullptr);
    EXPECT_EQ(libAlloc(-1), nullptr);
    EXPECT_EQ(libAlloc32(INT32_MAX / 4 + 1), nullptr);
    // Four times 0x40000001 is 0x100000004, which would wrap to 4 bytes in 32 bits; 0x20000001
    // doubles below would wrap to 8.
    EXPECT_EQ(libAlloc32(0x40000001), nullptr);
    EXPECT_EQ(libAlloc32(-1), nullptr);
    EXPECT_EQ(libAlloc64(INT32_MAX / 8 + 1), nullptr);
    EXPECT_EQ(libAlloc64(0x20000001), nullptr);
    EXPECT_EQ(libAlloc64(-1), nullptr);
    // A refusal makes no report, so the null pointer is the caller's only sign of it.
    EXPECT_TRUE(reports().empty());
}

TEST_F(MemoryBlocks, FailureHookFailsTheChosenAllocations) {
    // One allocation passes, the next two fail and later ones pass again. The count runs across
    // all three allocation functions, so the third call fails although it uses another form.
    failAllocations(1, 2);
    void* first = libAlloc(8);
    void* second = libAlloc(8);
    void* third = libAlloc32(2);
    void* fourth = libAlloc64(2);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    libFree(first);
    libFree(fourth);
}

#if defined(__linux__) && defined(VANTOREL_X86)
TEST(Cpu, FeatureQueryAgreesWithTheKernelsView) {
    // The kernel lists the CPU's features (as the OS enables them) in /proc/cpuinfo.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    // The condition does all the work: reading stops at the first line that begins with "flags",
    // so one processor's entry stands for the machine.
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    ASSERT_FALSE(line.empty());
    const auto has = [&](const char* flag) {
        // Spaces on both sides force a whole-word match, so "avx" is not found inside "avx2"; the
        // appended one lets the last flag match too.
        return (line + " ").find(std::string(" ") + flag + " ") != std::string::npos;
    };
    EXPECT_EQ(cpuHasAvx2(), has("avx2") && has("fma") && has("avx"));
    EXPECT_EQ(cpuHasAvx512(), cpuHasAvx2() && has("avx512f") && has("avx512dq") && has("avx512vl"));
    EXPECT_EQ(bestIsa(), cpuHasAvx512() ? Isa::Avx512 : cpuHasAvx2() ? Isa::Avx2 : Isa::Sse2);
}
#elif defined(VANTOREL_ARM64)
TEST(Cpu, NeonIsTheChoiceOnArm64) {
    // AdvSIMD is part of every AArch64 CPU; the x86 levels are never reported.
    EXPECT_FALSE(cpuHasAvx2());
    EXPECT_EQ(bestIsa(), Isa::Neon);
}
#endif
