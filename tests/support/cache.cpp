// The FFT table cache seen from the tests.
#include "cache.h"

#include "core/context.h"
#include "fft/tables.h"

namespace vantorel::test {

namespace {

// Slots are only tested for null, never read through: slots 4 and 10 give "name 4,10", no slot
// gives "name -".
std::string filled(const char* name, void* const* slots) {
    std::string out = name, list;
    for (int i = 0; i < kCacheSlots; ++i)
        if (slots[i] != nullptr) list += (list.empty() ? "" : ",") + std::to_string(i);
    return out + " " + (list.empty() ? "-" : list);
}

}  // namespace

std::string cacheState() {
    const ErrorContext* c = getErrorContext();
    return filled("lists", c->bitReversalLists) + " " + filled("large", c->largeTwiddleTables) + " " +
           filled("groups", c->twiddleGroupTables) + " " + filled("split", c->realSplitTables) + " " +
           filled("merge", c->ccsMergeTables);
}

// The cache is emptied first, so tables left by earlier code are gone before recording is set up.
void FftCacheTest::SetUp() {
    releaseAllFftTables();
    RecordingTest::SetUp();
}

// Tables built by the test stay cached until the base tear-down has run.
void FftCacheTest::TearDown() {
    RecordingTest::TearDown();
    releaseAllFftTables();
}

}  // namespace vantorel::test
