#pragma once
// The physics world: an engine module that steps Bullet once per fixed step, after the
// components' FixedUpdate. Each step it
//   1. brings every enabled collider and body into the world, and syncs transforms the game
//      changed since the last step (a kinematic body that moves fast is swept and stopped at the
//      first solid surface, its transform with it);
//   2. steps the simulation and writes dynamic bodies' poses back to their transforms;
//   3. compares the touching pairs with the previous step's and calls OnCollisionEnter/Exit
//      and OnTriggerEnter/Exit on the components of both objects.
// A collider that is disabled or destroyed while touching raises no exit.
//
// Whoever runs an Engine owns one (the application, a test, a benchmark):
//     Engine engine;
//     PhysicsWorld physics(engine);
#include <cstdint>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

class Collider;
class Rigidbody;
class BulletBackend;

class PhysicsWorld : public EngineModule {
public:
    // Registers itself with `engine` and becomes the current world.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current();

    void OnAfterFixedUpdate() override;

    // Brings the world up to date with the scene without stepping (queries call it).
    void SyncTransforms();
    // One step of `dt` seconds: sync, simulate, contacts. The module calls it each fixed step.
    void Simulate(float dt);

    struct Stats {
        int bodies = 0;     // Bullet collision objects in the world
        int pairs = 0;      // touching pairs after the last step
        int sweeps = 0;     // kinematic sweeps in the last step
        int64_t steps = 0;  // steps since creation
    };
    const Stats& GetStats() const { return stats_; }

    BulletBackend& Backend() { return *backend_; }

private:
    Engine& engine_;
    std::unique_ptr<BulletBackend> backend_;
    Stats stats_;
};
