// Loading a level of N blocks and tearing it down again, as a level change does: create it,
// play one frame, destroy it and run the end-of-frame destruction. Goal: linear in N (the time
// per block stays flat from 10k to 100k blocks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "core/GameSettings.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "platform/assets/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"

namespace {

// A turn-mode level with `blocks` Small blocks on a grid, far from the death line.
LevelData ManyBlocks(int blocks) {
    LevelData d;
    // The block count in the name gives each benchmark size a differently named level.
    d.name = "Teardown" + std::to_string(blocks);
    d.isNonStop = false;
    d.cannonSpawn = Vector3(0, 0, -8);
    d.walls = {{Vector3(-160, 0, 150), Vector3(0.5f, 2, 340), 0}, {Vector3(160, 0, 150), Vector3(0.5f, 2, 340), 0}};
    const int perRow = 250;
    // Rows hold 250 blocks at 1.2 spacing, so x runs from -150 to 148.8, inside the side walls at
    // -160 and 160, whatever the count. Only z grows: 10,000 blocks fill 40 rows, the last at z =
    // 50.8, and 100,000 fill 400, the last at z = 482.8.
    for (int i = 0; i < blocks; ++i) {
        float x = -150.0f + static_cast<float>(i % perRow) * 1.2f;
        float z = 4.0f + static_cast<float>(i / perRow) * 1.2f;
        d.blocks.push_back({CubeType::Small, 3, Vector3(x, 0, z), 0});
    }
    d.deathLine = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.arena = {Vector3(0, 0, 150), Vector3(330, 4, 340), 0};
    return d;
}

void BM_LevelLoadAndTeardown(benchmark::State& state) {
    Log::SetConsole(false);
    const int blocks = static_cast<int>(state.range(0));
    // The engine is declared before the modules that take a reference to it, so it is destroyed
    // after them.
    Engine engine;
    PhysicsWorld physics(engine);
    ParticleModule particles(engine);
    Content::SetRoot(Content::DefaultRoot());
    Physics::LoadSettings();
    auto settings = std::make_unique<GameSettings>();
    settings->cannonBall = TemplateRef("CannonBall");
    settings->fireBall = TemplateRef("FireBall");
    settings->trajectoryTemplate = TemplateRef("TrajectoryDot");
    settings->announcerTemplate = TemplateRef("UiAnnouncer");
    // The move leaves settings null, so every field has to be filled in above.
    GameSettings::SetInstanceForTests(std::move(settings));
    RegisterGameplayTemplates();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->isMain = true;
    LevelPlayer* player = GameObject::Create("LevelsManager")->AddComponent<LevelPlayer>();
    // The level data is built and registered once, ahead of the loop, so filling the block list
    // counts in neither time.
    TemplateRef level(RegisterLevelTemplate(ManyBlocks(blocks)));
    double loadMs = 0, teardownMs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        player->CreateLevel(level);
        engine.Step();
        auto t1 = std::chrono::steady_clock::now();
        player->DestroyLevel();
        // This frame belongs to the teardown time: it runs the end-of-frame destruction, which
        // would otherwise go unmeasured.
        engine.Step();
        auto t2 = std::chrono::steady_clock::now();
        loadMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        teardownMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["teardown_ms"] = teardownMs / n;
    // Both halves count here: 300 ms of loading and 100 ms of teardown for 10,000 blocks would
    // give 40 us per block.
    state.counters["us_per_block"] = (loadMs + teardownMs) / n * 1000.0 / blocks;
}
// The iteration count is fixed at one, so the library does not choose its own and repeat the large
// levels; the counters then average a single pass.
BENCHMARK(BM_LevelLoadAndTeardown)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
