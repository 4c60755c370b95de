#pragma once
#include <cstddef>

namespace Memory {
// Makes the next `bytes` of the main thread's heap resident now, so that what a level makes
// while it plays (pieces of broken blocks beyond the pool's, trails, particles, physics bodies)
// lands on pages already touched instead of faulting new ones in mid-frame. The pages stay with
// the process afterwards: freed memory below the trim threshold is kept for the next use.
// First it hands the heap's other free pages back to the system (malloc_trim), so that the
// resident size follows what is live instead of the highest it has been. Between levels only:
// it walks the heap's free lists.
// Does nothing where the allocator keeps no such heap (it is glibc's main arena).
void WarmHeap(size_t bytes);

// Heap allocations made through operator new since the program started (every program that
// links the engine counts them: AllocationCounter.cpp replaces the global operator new).
long long AllocationCount();

// While one lives, heap allocations are not counted: for calls into a graphics driver, whose
// heap use is the driver's, not the game's (Mesa's llvmpipe compiles shader variants at a
// draw's first need through LLVM, on the C++ heap). Main thread; scopes nest.
class UncountedScope {
public:
    UncountedScope();
    ~UncountedScope();
    UncountedScope(const UncountedScope&) = delete;
    UncountedScope& operator=(const UncountedScope&) = delete;
};
}  // namespace Memory
