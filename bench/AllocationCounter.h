#pragma once
// The program's heap allocations, for the benchmarks' allocations-per-frame figures: the engine's
// own counter (its global operator new counts every call).
#include "platform/core/Memory.h"

// Heap allocations made through operator new since the program started.
inline long long AllocationCount() { return Memory::AllocationCount(); }
