// The level under stress, breaking: a walled arena with 116 blocks of real health (Large 12,
// Medium 8, Small 4; every Large and Medium block splits in two when it breaks, and each
// break throws its fragments) and 10 walking turtles of health 10, played with the shipped
// settings (a ball every 0.1 s in non-stop mode, ten contacts each). The finger sweeps the aim
// from side to side. A level that ends (every block broken) is replaced by a new one, so the
// run sees breaks, splits and fragments from start to end.
//
// One iteration is one frame holding exactly one fixed step of the game as it plays: the
// components, the level, physics with its debris and contact callbacks, tweens, particles,
// routines (no rendering). The first frame of each level (its objects' Start) is not counted.
//
// Beside each frame, in the same run, the raw-Bullet yardstick (RawBullet.h) steps the same
// bodies once by the same fixed step with plain Bullet.
//
// Counters:
//   mean_ms, p99_ms        a frame of simulation and gameplay (goal: <= 0.3 and <= 0.5)
//   raw_mean_ms, raw_p99_ms  plain Bullet's step of the same bodies
//   vs_raw                 mean_ms / raw_mean_ms (goal: <= 1.0)
//   allocs_per_frame       heap allocations per frame counted after the first level
//   breaks_per_s, splits_per_s  blocks broken and blocks split in two, per simulated second
//   turtles_broken         turtles broken in the run
//   raw_bounds_error       the largest difference between a copy's bounds and the game's body's
//                          right after copying (world units; a check of the copies)
//   max_pieces             the most fragments in the debris world at once
//   balls_in_flight        balls in the level, on average over the frames
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "RawBullet.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/GameplayTemplates.h"
#include "content/LevelTemplates.h"
#include "destruction/FragmentPool.h"
#include "gameplay/Cannon.h"
#include "gameplay/CannonBall.h"
#include "gameplay/CubeObject.h"
#include "gameplay/TurtleEnemy.h"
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

LevelData BreakingLevel() {
    LevelData d;
    d.name = "Breaking stress";
    d.isNonStop = true;
    d.speed = 0.01f;
    d.cannonSpawn = Vector3(0, 0, -8);
    const float halfWidth = 9, nearZ = -10, farZ = 27;
    d.walls = {{Vector3(-halfWidth - 0.25f, 0, 8), Vector3(0.5f, 2, 38), 0},
               {Vector3(halfWidth + 0.25f, 0, 8), Vector3(0.5f, 2, 38), 0},
               {Vector3(0, 0, farZ + 0.25f), Vector3(2 * halfWidth + 1, 2, 0.5f), 0},
               {Vector3(0, 0, nearZ - 0.25f), Vector3(2 * halfWidth + 1, 2, 0.5f), 0},
               {Vector3(-4, 0, 2), Vector3(3, 2, 0.4f), 30},
               {Vector3(4, 0, 2), Vector3(3, 2, 0.4f), -30}};
    struct Rows {
        CubeType type;
        int health, rows, perRow;
        float spacing, z0;
    };
    const Rows rows[] = {{CubeType::Small, 4, 5, 14, 1.16f, 6.0f},
                         {CubeType::Medium, 8, 3, 10, 1.6f, 14.5f},
                         {CubeType::Large, 12, 2, 8, 2.0f, 19.6f}};
    for (const Rows& r : rows)
        for (int row = 0; row < r.rows; ++row)
            for (int i = 0; i < r.perRow; ++i) {
                const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(r.perRow - 1)) * r.spacing;
                d.blocks.push_back({r.type, r.health, Vector3(x, 0, r.z0 + static_cast<float>(row) * r.spacing), 0});
            }
    for (int i = 0; i < 10; ++i) d.turtles.push_back({10, Vector3(-7.5f + static_cast<float>(i) * 1.67f, 0, 25), 0});
    d.deathLine = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.preDeathZone = {Vector3(0, 0, -60), Vector3(1, 1, 1), 0};
    d.arena = {Vector3(0, 0, 8.5f), Vector3(2 * halfWidth + 2, 4, 41), 0};
    return d;
}

int BallsInFlight(LevelPlayer* player) {
    static std::vector<CannonBall*> balls;
    balls.clear();
    player->GetGameObject()->GetComponentsInChildren<CannonBall>(balls, false);
    return static_cast<int>(balls.size());
}

struct Figures {
    std::vector<double> samples;
    double Mean() const {
        double sum = 0;
        for (double s : samples) sum += s;
        return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
    }
    double P99() {
        if (samples.empty()) return 0;
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() * 99 / 100];
    }
};

void BM_BreakingLevelFrame(benchmark::State& state) {
    EngineConfig config;
    config.frameRate = 50;  // one fixed step per frame
    Engine engine(config);
    PhysicsWorld physics(engine);
    ParticleModule particles(engine);
    Content::SetRoot(Content::DefaultRoot());
    Physics::LoadSettings();
    RegisterGameplayTemplates();
    const float dt = Time::FixedDeltaTime();

    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>()->isMain = true;
    cam->GetTransform()->SetPositionAndRotation(Vector3(0, 26, -14), Quat::Euler(62, 0, 0));
    LevelPlayer* player = GameObject::Create("LevelsManager")->AddComponent<LevelPlayer>();
    const TemplateRef levelTemplate(RegisterLevelTemplate(BreakingLevel()));
    FragmentPool::Warm();

    long levels = 0, breaks = 0, turtles = 0, splits = 0;
    static int kOwner;
    CubeObject::OnDestroyCube.Subscribe([&breaks](CubeObject*) { ++breaks; }, &kOwner);
    TurtleEnemy::OnDestroyEnemy.Subscribe([&turtles](TurtleEnemy*) { ++turtles; }, &kOwner);
    Level* level = nullptr;
    Cannon* cannon = nullptr;
    size_t blocksBefore = 0;
    float angle = 80, sweep = 0.7f;
    // A new level, its first frame (its objects' Start) played, and the finger down.
    auto startLevel = [&] {
        level = player->CreateLevel(levelTemplate);
        cannon = level->cannon.Get();
        engine.Step();
        PlayInput::OnBeginDragPosition.Raise(cannon->ScreenPointForAngle(angle));
        blocksBefore = level->cubeObjects.size();
        ++levels;
    };
    auto aim = [&] {
        angle += sweep;
        if (angle > 115 || angle < 65) sweep = -sweep;
        PlayInput::OnPositionChange.Raise(cannon->ScreenPointForAngle(angle));
    };
    // Counts splits from the level's block list: a split block leaves two halves in its place.
    auto countBlocks = [&] {
        const size_t now = level->cubeObjects.size();
        if (now > blocksBefore) splits += static_cast<long>(now - blocksBefore);
        blocksBefore = now;
    };

    // Warm-up: one whole level (pools, contact lists, every kind of break seen once).
    startLevel();
    while (!player->HasResult()) {
        aim();
        engine.Step();
    }
    startLevel();
    splits = breaks = turtles = 0;

    Figures game, raw;
    game.samples.reserve(1 << 20);
    raw.samples.reserve(1 << 20);
    RawBullet yardstick;
    BulletBackend& backend = physics.Backend();
    long allocs = 0, frames = 0, ballFrames = 0;
    int maxPieces = 0;
    float boundsError = 0;  // the copies' bounds against the game's, every 100th frame
    // The debris world's copies of the walls and the floor, there before anything breaks.
    int debrisStatics = 0;
    {
        const btCollisionObjectArray& objects = backend.DebrisStepWorld().getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) debrisStatics += objects[i]->isStaticObject();
    }
    for (auto _ : state) {
        if (player->HasResult()) {
            state.PauseTiming();
            startLevel();
            state.ResumeTiming();
        }
        aim();
        const long a0 = AllocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        engine.Step();
        const auto t1 = std::chrono::steady_clock::now();
        allocs += AllocationCount() - a0;
        ++frames;
        if (game.samples.size() < game.samples.capacity())
            game.samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        countBlocks();
        maxPieces = std::max(maxPieces, backend.DebrisStepWorld().getNumCollisionObjects() - debrisStatics);
        ballFrames += BallsInFlight(player);
        state.PauseTiming();
        yardstick.Mirror(backend.GameWorld(), backend.DebrisStepWorld());
        if (frames % 100 == 0) boundsError = std::max(boundsError, yardstick.BoundsError());
        if (raw.samples.size() < raw.samples.capacity()) raw.samples.push_back(yardstick.Step(dt));
        state.ResumeTiming();
    }
    const double simulated = static_cast<double>(frames) * dt;
    const double mean = game.Mean(), rawMean = raw.Mean();
    state.counters["mean_ms"] = mean;
    state.counters["p99_ms"] = game.P99();
    state.counters["raw_mean_ms"] = rawMean;
    state.counters["raw_p99_ms"] = raw.P99();
    state.counters["vs_raw"] = rawMean > 0 ? mean / rawMean : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, frames));
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["breaks_per_s"] = simulated > 0 ? static_cast<double>(breaks) / simulated : 0;
    state.counters["turtles_broken"] = static_cast<double>(turtles);
    state.counters["splits_per_s"] = simulated > 0 ? static_cast<double>(splits) / simulated : 0;
    state.counters["max_pieces"] = static_cast<double>(maxPieces);
    state.counters["balls_in_flight"] = static_cast<double>(ballFrames) / static_cast<double>(std::max(1L, frames));
    state.counters["raw_objects"] = yardstick.Objects();
    state.counters["raw_skipped"] = yardstick.Skipped();
    state.counters["raw_bounds_error"] = boundsError;
    state.counters["bodies"] = physics.GetStats().bodies;
    state.counters["overlaps"] = physics.GetStats().overlaps;
    state.counters["raw_overlaps"] = yardstick.Overlaps();
    state.counters["touching"] = physics.GetStats().pairs;
    state.counters["raw_touching"] = yardstick.Touching();
    CubeObject::OnDestroyCube.Unsubscribe(&kOwner);
    TurtleEnemy::OnDestroyEnemy.Unsubscribe(&kOwner);
}
BENCHMARK(BM_BreakingLevelFrame)->Iterations(50 * 120)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
