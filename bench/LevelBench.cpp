// The level under stress: about 50 balls in flight in a walled arena with 150 blocks and 10
// turtles, while the finger aims (the trajectory is re-cast every frame) and the cannon fires
// (non-stop mode, a ball every 0.2 s; balls go back to their pool after their contacts and are
// fired again), each contact with its spark. One iteration is one frame holding exactly one
// fixed step: components, the level, physics with its contact callbacks, tweens, particles,
// routines. Reports the mean and the 95th percentile of a frame and the heap allocations per
// frame after warm-up (goal: none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "core/GameSettings.h"
#include "gameplay/Cannon.h"
#include "gameplay/CannonBall.h"
#include "gameplay/CannonBallSettings.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "platform/assets/Content.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "screens/GameScreen.h"

namespace {

LevelData StressLevel() {
    LevelData d;
    d.name = "Stress";
    d.isNonStop = true;
    d.speed = 0.01f;
    d.cannonSpawn = Vector3(0, 0, -8);
    const float halfWidth = 9, nearZ = -10, farZ = 26;
    d.walls = {{Vector3(-halfWidth - 0.25f, 0, 8), Vector3(0.5f, 2, 36), 0},
               {Vector3(halfWidth + 0.25f, 0, 8), Vector3(0.5f, 2, 36), 0},
               {Vector3(0, 0, farZ + 0.25f), Vector3(2 * halfWidth + 1, 2, 0.5f), 0},
               {Vector3(0, 0, nearZ - 0.25f), Vector3(2 * halfWidth + 1, 2, 0.5f), 0},
               {Vector3(-4, 0, 2), Vector3(3, 2, 0.4f), 30},
               {Vector3(4, 0, 2), Vector3(3, 2, 0.4f), -30}};
    for (int i = 0; i < 150; ++i) {
        float x = -8.1f + static_cast<float>(i % 15) * 1.16f;
        float z = 6.0f + static_cast<float>(i / 15) * 1.6f;
        d.blocks.push_back({CubeType::Small, 1000000, Vector3(x, 0, z), 0});
    }
    for (int i = 0; i < 10; ++i)
        d.turtles.push_back({1000000, Vector3(-7.5f + static_cast<float>(i) * 1.67f, 0, 23), 0});
    d.deathLine = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.arena = {Vector3(0, 0, 8), Vector3(2 * halfWidth + 2, 4, 40), 0};
    return d;
}

int BallsInFlight(LevelPlayer* player) {
    static std::vector<CannonBall*> balls;
    balls.clear();
    player->GetGameObject()->GetComponentsInChildren<CannonBall>(balls, false);
    return static_cast<int>(balls.size());
}

void BM_LevelFrame(benchmark::State& state) {
    EngineConfig config;
    config.frameRate = 50;  // one fixed step per frame
    Engine engine(config);
    PhysicsWorld physics(engine);
    ParticleModule particles(engine);
    Content::SetRoot(Content::DefaultRoot());
    Physics::LoadSettings();
    auto settings = std::make_unique<GameSettings>();
    settings->cannonBall = TemplateRef("CannonBall");
    settings->fireBall = TemplateRef("FireBall");
    settings->trajectoryTemplate = TemplateRef("TrajectoryDot");
    settings->announcerTemplate = TemplateRef("UiAnnouncer");
    // The sparks of every contact come from the level's effect pool.
    settings->fxCollisionWithBlocks = TemplateRef("FxCollision");
    GameSettings::SetInstanceForTests(std::move(settings));
    RegisterGameplayTemplates();
    // Balls that live for about ten seconds of bouncing: some 50 in flight at a ball per 0.2 s.
    CannonBallSettings::Load("CannonBallSettings")->health = static_cast<int>(state.range(0));

    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->isMain = true;
    cam->GetTransform()->SetPositionAndRotation(Vector3(0, 24, -14), Quat::Euler(62, 0, 0));
    LevelPlayer* player = GameObject::Create("LevelsManager")->AddComponent<LevelPlayer>();
    Level* level = player->CreateLevel(TemplateRef(RegisterLevelTemplate(StressLevel())));
    Cannon* cannon = level->cannon.Get();

    float angle = 80;
    float sweep = 0.5f;
    PlayInput::OnBeginDragPosition.Raise(cannon->ScreenPointForAngle(angle));
    auto aim = [&] {
        angle += sweep;
        if (angle > 110 || angle < 70) sweep = -sweep;
        PlayInput::OnPositionChange.Raise(cannon->ScreenPointForAngle(angle));
    };
    for (int i = 0; i < 50 * 90; ++i) {  // 90 s of warm-up: pools, contact lists and every block's pulse built
        aim();
        engine.Step();
    }

    std::vector<double> samples;
    samples.reserve(1 << 20);
    long inFlight = 0, frames = 0;
    long before = AllocationCount();
    for (auto _ : state) {
        aim();
        auto t0 = std::chrono::steady_clock::now();
        engine.Step();
        auto t1 = std::chrono::steady_clock::now();
        if (samples.size() < samples.capacity())
            samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++frames;
    }
    long allocs = AllocationCount() - before;
    for (int i = 0; i < 50; ++i) {
        engine.Step();
        inFlight += BallsInFlight(player);
    }
    std::sort(samples.begin(), samples.end());
    double mean = 0;
    for (double s : samples) mean += s;
    state.counters["mean_ms"] = samples.empty() ? 0 : mean / static_cast<double>(samples.size());
    state.counters["p95_ms"] = samples.empty() ? 0 : samples[samples.size() * 95 / 100];
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, frames));
    state.counters["balls_in_flight"] = static_cast<double>(inFlight) / 50.0;
    state.counters["blocks"] = static_cast<double>(level->cubeObjects.size());
    state.counters["turtles"] = static_cast<double>(level->turtleEnemies.size());
    state.counters["sparks"] = level->contactEffectPool ? level->contactEffectPool->CreatedCount() : 0;
}
BENCHMARK(BM_LevelFrame)->Arg(30)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
