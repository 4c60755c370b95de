#include "platform/core/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <vector>
#endif

namespace Memory {

#if defined(__GLIBC__)
namespace {
// Blocks well below the size glibc maps on its own, so that they come from the heap's top.
constexpr size_t kBlock = 32 * 1024;
constexpr size_t kPage = 4096;
// The top of the heap is handed back to the system only above this: more than any warm-up.
constexpr int kKeep = 64 * 1024 * 1024;
}  // namespace

void WarmHeap(size_t bytes) {
    static bool keeping = false;
    if (!keeping) keeping = mallopt(M_TRIM_THRESHOLD, kKeep) == 1;
    // What earlier levels freed goes back to the system first: the trim threshold keeps freed
    // pages for reuse, and holes left between live blocks would otherwise stay resident and
    // add up over thousands of levels. The top `bytes` stay, about to be touched below.
    malloc_trim(bytes);
    if (!keeping) return;  // freed at once, the pages would go straight back
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (size_t done = 0; done < bytes; done += kBlock) {
        auto* block = static_cast<volatile char*>(std::malloc(kBlock));
        if (!block) break;
        for (size_t at = 0; at < kBlock; at += kPage) block[at] = 0;
        blocks.push_back(const_cast<char*>(block));
    }
    // Last first: each block freed borders the top and merges into it.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}
#else
void WarmHeap(size_t) {}
#endif

}  // namespace Memory
