// One physics step (sync, Bullet, contacts and their callbacks) of a crowded level: 50 balls in
// flight bouncing in a walled arena, 150 resting blocks, 10 walking turtles, pickups and the
// level's trigger zones. Reports the mean and the 95th percentile of a step and the heap
// allocations per step after warm-up (goal: none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

// The ball is a kinematic body, so the solver doesn't steer it: each fixed step it moves itself by
// its velocity, and a contact found by the physics step changes only that velocity, which takes
// effect on the next move.
class Ball : public Component {
public:
    Vector3 velocity{0};
    void FixedUpdate() override { GetTransform()->Translate(velocity * Time::FixedDeltaTime()); }
    void OnCollisionEnter(const Collision& c) override {
        // The normal is flattened to the XZ plane so that a bounce adds no height. Reflecting
        // about a unit normal keeps the speed: (0, 0, 20) against a wall facing (0, 0, -1) becomes
        // (0, 0, -20).
        Vector3 n = c.GetContact(0).normal;
        n.y = 0;
        velocity = Vec::Reflect(velocity, Vec::Normalized(n));
    }
};

// Sways along x by a sine of its own clock, so the steps cancel out over each period of 2π
// simulated seconds and the walker stays near its start.
class Walker : public Component {
public:
    float phase = 0;
    void FixedUpdate() override {
        phase += Time::FixedDeltaTime();
        GetTransform()->Translate({std::sin(phase) * 0.02f, 0, 0});
    }
};

// The game's layers and the pairs it ignores (content/settings/Physics.json).
enum Layer { BallLayer = 8, BlockLayer, TurtleLayer, WallLayer, PickupLayer, ZoneLayer, ArenaLayer };

// Balls stay out of each other's way but still meet blocks, turtles, walls, pickups and the arena,
// none of which is paired with BallLayer here.
void SetUpLayers() {
    const int ignored[][2] = {{BallLayer, BallLayer},    {BallLayer, ZoneLayer},     {BlockLayer, PickupLayer},
                              {BlockLayer, ArenaLayer},  {TurtleLayer, PickupLayer}, {TurtleLayer, ArenaLayer},
                              {WallLayer, WallLayer},    {WallLayer, PickupLayer},   {WallLayer, ZoneLayer},
                              {WallLayer, ArenaLayer},   {PickupLayer, PickupLayer}, {PickupLayer, ZoneLayer},
                              {PickupLayer, ArenaLayer}, {ZoneLayer, ZoneLayer},     {ZoneLayer, ArenaLayer},
                              {ArenaLayer, ArenaLayer},  {BlockLayer, BlockLayer},   {BlockLayer, WallLayer}};
    for (const auto& pair : ignored) Physics::IgnoreLayerCollision(pair[0], pair[1]);
}

// Adds a collider but no Rigidbody; callers whose box must move or be pushed add one to the
// returned object.
GameObject* Box(const Vector3& p, const Vector3& size, bool trigger, int layer) {
    GameObject* o = GameObject::Create("Box");
    o->SetLayer(layer);
    o->GetTransform()->SetPosition(p);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return o;
}

void BuildLevel() {
    SetUpLayers();
    // The four walls close a rectangle from x -15 to 15 and z -2 to 30, which keeps the balls in
    // play.
    Box({0, 0, 30}, {30, 2, 0.2f}, false, WallLayer);
    Box({0, 0, -2}, {30, 2, 0.2f}, false, WallLayer);
    Box({15, 0, 14}, {0.2f, 2, 32}, false, WallLayer);
    Box({-15, 0, 14}, {0.2f, 2, 32}, false, WallLayer);
    Box({0, 0, 14}, {29, 4, 31}, true, ArenaLayer);
    Box({0, 0, 0.5f}, {29, 4, 0.5f}, true, ZoneLayer);  // death line
    for (int i = 0; i < 150; ++i) {
        // Fifteen columns by ten rows, the row coming from integer division: i = 149 is column 14,
        // row 9, at x 12.2, z 24.2. Unit blocks 1.8 apart leave gaps of 0.8, wide enough for a
        // ball 0.5 across.
        GameObject* b = Box({-13.0f + (i % 15) * 1.8f, 0, 8.0f + (i / 15) * 1.8f}, {1, 1, 1}, false, BlockLayer);
        auto* rb = b->AddComponent<Rigidbody>();
        // The scene has no floor, so with gravity on the blocks would fall out of the balls'
        // plane.
        rb->SetUseGravity(false);
        rb->SetDrag(2);
        rb->Sleep();
    }
    for (int i = 0; i < 10; ++i) {
        GameObject* t = Box({-12.0f + i * 2.6f, 0, 27}, {1.2f, 1, 1.2f}, false, TurtleLayer);
        t->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Different starting phases keep the turtles from swaying in unison.
        t->AddComponent<Walker>()->phase = i;
    }
    for (int i = 0; i < 6; ++i) Box({-10.0f + i * 4, 0, 4}, {0.8f, 0.8f, 0.8f}, true, PickupLayer);
    for (int i = 0; i < 50; ++i) {
        GameObject* o = GameObject::Create("Ball");
        o->SetLayer(BallLayer);
        // Neighbours start 0.5 apart, exactly one diameter, which works because ball pairs are
        // ignored.
        o->GetTransform()->SetPosition({-12.0f + i * 0.5f, 0, 1.5f});
        o->AddComponent<SphereCollider>()->SetRadius(0.25f);
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Angles from the z axis run from -1.2 to 1.25 radians, so every cosine is positive and
        // the whole fan sets off towards the blocks at speed 20.
        float a = -1.2f + i * 0.05f;
        o->AddComponent<Ball>()->velocity = Vector3(std::sin(a), 0, std::cos(a)) * 20.0f;
    }
}

// Drives the fixed step by hand instead of through the engine, so that the physics part can be
// timed apart from the components' updates.
void BM_CrowdedLevelStep(benchmark::State& state) {
    Engine engine;
    PhysicsWorld physics(engine);
    BuildLevel();
    engine.RunFrames(600);  // warm up
    Scene& scene = engine.GetScene();
    std::vector<double> samples;
    // Reserved before the allocation count is read, and never filled past capacity below, so the
    // bench's own bookkeeping adds nothing to the figure.
    samples.reserve(1 << 20);
    long before = AllocationCount();
    long steps = 0;
    for (auto _ : state) {
        // One fixed step as the engine runs it: the components, then physics.
        Time::BeginFixedStep();
        physics.OnBeforeFixedUpdate();
        scene.FixedUpdate();
        auto t0 = std::chrono::steady_clock::now();
        // Only this call is inside the timestamps; it follows the components so that it works on
        // this step's moves.
        physics.OnAfterFixedUpdate();
        auto t1 = std::chrono::steady_clock::now();
        Time::EndFixedStep();
        if (samples.size() < samples.capacity())
            samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++steps;
    }
    // Read before the counters are filled in, since those inserts allocate too.
    long allocs = AllocationCount() - before;
    std::sort(samples.begin(), samples.end());
    double mean = 0;
    for (double s : samples) mean += s;
    state.counters["mean_ms"] = samples.empty() ? 0 : mean / samples.size();
    // The samples are sorted by now, so 1000 of them give index 950; the index stays below the
    // size for any non-empty run.
    state.counters["p95_ms"] = samples.empty() ? 0 : samples[samples.size() * 95 / 100];
    state.counters["allocs_per_step"] = double(allocs) / double(std::max(1L, steps));
    // These figures are read once after the loop, so they are not averages over the run.
    state.counters["pairs"] = physics.GetStats().pairs;
    state.counters["bodies"] = physics.GetStats().bodies;
    state.counters["overlaps"] = physics.GetStats().overlaps;
    state.counters["awake"] = physics.GetStats().awake;
    state.counters["sweeps"] = physics.GetStats().sweeps;
}
BENCHMARK(BM_CrowdedLevelStep)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
