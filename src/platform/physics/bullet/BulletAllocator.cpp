/*
 * Allocate writes a block's class into a header ahead of the payload, and Free reads it back to
 * pick the list, as it gets only the pointer. Pooled blocks are kept for reuse; larger ones return
 * to the system.
 */
#include "platform/physics/bullet/BulletAllocator.h"

#include <cstdint>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

namespace {
// Block sizes 32, 64, ... 64 KiB; larger blocks go straight to malloc.
constexpr int kClasses = 12;
constexpr size_t kHeader = 16;  // keeps the payload 16-byte aligned
// Lies over the start of a freed block, so the link overwrites the stored class; Allocate writes
// it anew on reuse.
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeLists[kClasses] = {};
long systemAllocations = 0;
bool installed = false;

// Rounds up: 33 bytes give class 1 (64 bytes), 65537 give -1.
int ClassOf(size_t size) {
    size_t block = 32;
    for (int c = 0; c < kClasses; ++c, block <<= 1)
        if (size <= block) return c;
    return -1;
}

void* Allocate(size_t size) {
    int c = ClassOf(size);
    char* raw = nullptr;
    if (c >= 0) {
        if (freeLists[c]) {
            raw = reinterpret_cast<char*>(freeLists[c]);
            freeLists[c] = freeLists[c]->next;
        }
    }
    if (!raw) {
        size_t payload = c >= 0 ? (size_t(32) << c) : size;
        raw = static_cast<char*>(std::malloc(payload + kHeader));
        if (!raw) return nullptr;
        ++systemAllocations;
    }
    *reinterpret_cast<int32_t*>(raw) = c;
    return raw + kHeader;
}

void Free(void* ptr) {
    if (!ptr) return;
    char* raw = static_cast<char*>(ptr) - kHeader;
    int c = *reinterpret_cast<int32_t*>(raw);
    if (c < 0 || c >= kClasses) {
        std::free(raw);
        return;
    }
    auto* block = reinterpret_cast<FreeBlock*>(raw);
    block->next = freeLists[c];
    freeLists[c] = block;
}
}  // namespace

namespace BulletAllocator {
void Install() {
    if (installed) return;
    installed = true;
    // Free reads the header Allocate wrote, so blocks from Bullet's previous allocator must not
    // reach it.
    btAlignedAllocSetCustom(Allocate, Free);
}
long SystemAllocations() { return systemAllocations; }
}  // namespace BulletAllocator
