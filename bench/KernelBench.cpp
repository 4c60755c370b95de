// One headless frame of the engine: an empty scene, and 1,000 objects with one updating
// component each. Also counts heap allocations per frame (goal: none once warmed up).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"

namespace {
std::atomic<long> allocations{0};

class Spinner : public Component {
public:
    void Update() override { GetTransform()->Rotate({0, 1, 0}); }
};

void RunFrames(benchmark::State& state, int objects) {
    Engine engine;
    for (int i = 0; i < objects; ++i) GameObject::Create("Spinner")->AddComponent<Spinner>();
    engine.RunFrames(10);  // warm up
    long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        engine.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(frames);
}

void BM_EmptySceneFrame(benchmark::State& state) { RunFrames(state, 0); }
void BM_ThousandObjectsFrame(benchmark::State& state) { RunFrames(state, 1000); }
BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_ThousandObjectsFrame);
}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    std::abort();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
