// Library memory blocks on top of the runtime's malloc and free.
#include "core/memory.h"

#include <stdint.h>
#include <stdlib.h>

namespace vantorel {

namespace {

// Room to reach the next 32-byte boundary and to keep the start address below it:
// 36 bytes on 32-bit targets, 40 on 64-bit ones.
constexpr int32_t kOverhead = 32 + static_cast<int32_t>(sizeof(void*));

int32_t succeedBeforeFailing = 0;
int32_t failuresLeft = 0;

bool injectedFailure() {
    if (failuresLeft == 0) return false;
    if (succeedBeforeFailing > 0) {
        --succeedBeforeFailing;
        return false;
    }
    --failuresLeft;
    return true;
}

}  // namespace

void failAllocations(int32_t skip, int32_t count) {
    succeedBeforeFailing = skip;
    failuresLeft = count;
}

void* libAlloc(int32_t size) {
    if (size < 0 || size > INT32_MAX - kOverhead) return nullptr;
    if (injectedFailure()) return nullptr;
    void* start = malloc(static_cast<size_t>(size) + kOverhead);
    if (start == nullptr) return nullptr;
    // The first multiple of 32 that leaves a pointer-sized word free below it.
    uintptr_t usable = (reinterpret_cast<uintptr_t>(start) + kOverhead - 1) & ~uintptr_t{31};
    reinterpret_cast<void**>(usable)[-1] = start;
    return reinterpret_cast<void*>(usable);
}

void* libAlloc32(int32_t count) {
    if (count < 0 || count > INT32_MAX / 4) return nullptr;
    return libAlloc(count * 4);
}

void* libAlloc64(int32_t count) {
    if (count < 0 || count > INT32_MAX / 8) return nullptr;
    return libAlloc(count * 8);
}

void libFree(void* block) {
    if (block == nullptr) return;
    free(static_cast<void**>(block)[-1]);
}

}  // namespace vantorel
