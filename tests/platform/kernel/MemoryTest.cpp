#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "platform/core/Memory.h"

namespace {
[[maybe_unused]] long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
}  // namespace

// What a level makes in play lands on pages made resident beforehand: small blocks allocated
// and written after the warm-up fault no new pages in (2 MB of them would fault about 500).
TEST(MemoryTest, AllocationsAfterAWarmHeapFaultNoNewPages) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "glibc's own heap only";
#else
    std::vector<char*> blocks;
    blocks.reserve(2048);
    Memory::WarmHeap(size_t(6) << 20);
    const long before = MinorFaults();
    for (int i = 0; i < 1024; ++i) {
        auto* block = static_cast<char*>(std::malloc(2000));
        for (int at = 0; at < 2000; at += 64) block[at] = char(i);
        blocks.push_back(block);
    }
    const long faults = MinorFaults() - before;
    for (char* block : blocks) std::free(block);
    EXPECT_LT(faults, 16);
#endif
}

// The counter behind allocs_in_play: every operator new counts, except inside an
// UncountedScope (a graphics driver's calls), nested scopes included.
TEST(MemoryTest, TheAllocationCounterLeavesOutUncountedScopes) {
    auto allocate = [] { ::operator delete(::operator new(16)); };  // a call, not an elidable new
    long long before = Memory::AllocationCount();
    allocate();
    EXPECT_EQ(Memory::AllocationCount() - before, 1);
    before = Memory::AllocationCount();
    {
        Memory::UncountedScope outer;
        allocate();
        {
            Memory::UncountedScope inner;
            allocate();
        }
        allocate();  // still inside the outer scope
    }
    EXPECT_EQ(Memory::AllocationCount() - before, 0);
    allocate();
    EXPECT_EQ(Memory::AllocationCount() - before, 1);
}
