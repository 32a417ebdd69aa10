// Library memory blocks: allocations whose usable area starts on a 32-byte
// boundary, with the underlying allocation's address stored just below it.
#pragma once

#include <stdint.h>

namespace vantorel {

// Null when the allocator fails or the byte size does not fit in 32 bits.
void* libAlloc(int32_t size);
void* libAlloc32(int32_t count);  // count 32-bit elements
void* libAlloc64(int32_t count);  // count 64-bit elements
void libFree(void* block);        // null is ignored

// Never exported, for out-of-memory tests: the next `skip` allocations
// succeed, the `count` after them fail as if the allocator had none left.
void failAllocations(int32_t skip, int32_t count);

}  // namespace vantorel
