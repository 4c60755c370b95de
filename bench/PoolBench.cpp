// Pool traffic once warmed up: popping and pushing back scene objects of a template pool (with
// their "OnAfterPop"/"OnBeforePush" messages), the same for plain objects, and a frame with 50
// idle pools under the manager. Counts heap allocations per operation (goal: none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"
#include "platform/scene/Messages.h"
#include "platform/scene/Template.h"
#include "pool/Pool.h"
#include "pool/PoolManager.h"
#include "pool/TemplatePool.h"
#include "pool/TemplatePoolableObject.h"

namespace {

// Overrides the pop hook so that a pop also runs some component code.
class Bullet : public TemplatePoolableObject {
public:
    void OnAfterPop() override { ++pops; }
    int pops = 0;
};

struct Particle {
    float life = 0;
};

// Pops and pushes one item at a time, so the pool has at most one item out however large it is.
// Running with 8 and 256 minimum items shows whether the cost depends on the pool's size.
void BM_TemplatePoolPopPush(benchmark::State& state) {
    Engine engine;
    // Registered first, because the pool below refers to the template by name.
    Templates::Register("Bullet", [](GameObject& root) { root.AddComponent<Bullet>(); });
    PoolSettings settings;
    settings.SetMinItems(static_cast<int>(state.range(0)));
    settings.SetPrewarm(true);
    TemplatePool* pool = PoolManager::Instance()->CreateTemplatePool("Bullets", settings, {"Bullet"});
    GameObject* parent = GameObject::Create("Parent");
    for (int i = 0; i < 3; ++i) pool->Push(pool->Pop(parent->GetTransform()));  // warm up
    // Read after the pool, the parent and three warm-up rounds exist, so their allocations stay
    // out of the figure.
    long before = AllocationCount();
    long ops = 0;
    for (auto _ : state) {
        GameObject* item = pool->Pop(parent->GetTransform());
        pool->Push(item);
        ++ops;
    }
    state.counters["allocs_per_pop_push"] = double(AllocationCount() - before) / double(ops);
}
BENCHMARK(BM_TemplatePoolPopPush)->Arg(8)->Arg(256);

// Needs no Engine: the pool is a local object holding plain structs. The baseline is read after
// its construction, which leaves the setup allocations out.
void BM_PlainPoolPopPush(benchmark::State& state) {
    PoolSettings settings;
    settings.SetMinItems(16);
    settings.SetPrewarm(true);
    Pool<Particle> pool(settings);
    long before = AllocationCount();
    long ops = 0;
    for (auto _ : state) {
        auto p = pool.Pop();
        // Keeps the compiler from discarding the popped pointer as unused.
        benchmark::DoNotOptimize(p.get());
        // The move hands ownership back to the pool, so p must not be used after this line.
        pool.Push(std::move(p));
        ++ops;
    }
    state.counters["allocs_per_pop_push"] = double(AllocationCount() - before) / double(ops);
}
BENCHMARK(BM_PlainPoolPopPush);

void BM_FrameWithIdlePools(benchmark::State& state) {
    Engine engine;
    Templates::Register("Bullet", [](GameObject& root) { root.AddComponent<Bullet>(); });
    PoolManager* manager = PoolManager::Instance();
    PoolSettings settings;
    settings.SetMinItems(4);
    settings.SetPrewarm(true);
    // Gives the 50 pools distinct names, Pool0 to Pool49, over one shared template. Nothing is
    // popped from them, so the timed frames carry only their idle upkeep.
    for (int i = 0; i < 50; ++i) manager->CreateTemplatePool("Pool" + std::to_string(i), settings, {"Bullet"});
    manager->CreatePool<Particle>(settings);
    engine.RunFrames(120);  // warm up: prewarmed, pacing running
    long before = AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        engine.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(frames);
}
BENCHMARK(BM_FrameWithIdlePools);
}  // namespace

BENCHMARK_MAIN();
