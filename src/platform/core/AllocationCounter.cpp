// The program's heap allocation counter: the global operator new, counting each call, over
// malloc. The game reports it per level (the `result` trace event's `allocs_in_play`); tests and
// benchmarks read it to hold per-frame code to no allocation once warmed up.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Memory.h"

namespace {
std::atomic<long long> allocations{0};
std::atomic<int> uncountedDepth{0};  // open UncountedScopes

void Count() {
    if (uncountedDepth.load(std::memory_order_relaxed) == 0) allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
    Count();
    return std::malloc(n ? n : 1);
}

void* AllocateAligned(std::size_t n, std::align_val_t align) {
    Count();
    const std::size_t a = std::max<std::size_t>(static_cast<std::size_t>(align), sizeof(void*));
    void* p = nullptr;
    return posix_memalign(&p, a, n ? n : 1) == 0 ? p : nullptr;
}
}  // namespace

long long Memory::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

Memory::UncountedScope::UncountedScope() { uncountedDepth.fetch_add(1, std::memory_order_relaxed); }
Memory::UncountedScope::~UncountedScope() { uncountedDepth.fetch_sub(1, std::memory_order_relaxed); }

// GCC warns about free() on memory from a replaced operator new; here that pairing is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    std::abort();  // the game is built without exceptions
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = AllocateAligned(n, a)) return p;
    std::abort();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
