// One headless frame of the engine: an empty scene, and 1,000 objects with one updating
// component each. Also counts heap allocations per frame (goal: none once warmed up).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"

namespace {

class Spinner : public Component {
public:
    void Update() override { GetTransform()->Rotate({0, 1, 0}); }
};

void RunFrames(benchmark::State& state, int objects) {
    Engine engine;
    for (int i = 0; i < objects; ++i) GameObject::Create("Spinner")->AddComponent<Spinner>();
    engine.RunFrames(10);  // warm up
    long before = AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        engine.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(frames);
}

void BM_EmptySceneFrame(benchmark::State& state) { RunFrames(state, 0); }
void BM_ThousandObjectsFrame(benchmark::State& state) { RunFrames(state, 1000); }
BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_ThousandObjectsFrame);
}  // namespace

BENCHMARK_MAIN();
