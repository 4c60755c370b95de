#pragma once
// Counts the program's heap allocations, for the benchmarks' allocations-per-frame figures.
// It replaces the global operator new and delete: include it in exactly one file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_detail {
inline std::atomic<long long> allocationCount{0};
}  // namespace bench_detail

// Heap allocations made through operator new since the program started.
inline long long AllocationCount() { return bench_detail::allocationCount.load(std::memory_order_relaxed); }

// GCC warns about free() on memory from a replaced operator new; here that pairing is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    bench_detail::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    std::abort();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
