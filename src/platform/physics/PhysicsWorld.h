#pragma once
// The physics world: an engine module that steps Bullet once per fixed step, after the
// components' FixedUpdate. Each step it
//   0. (before the components' FixedUpdate) brings new bodies in where they stand and teleports
//      kinematic bodies that the game placed since the last step;
//   1. brings every enabled collider into the world and syncs the transforms the game changed;
//      a kinematic body moved during FixedUpdate is swept from where it stood before, and if it
//      would cross a solid surface it stops there, its transform with it (fast balls cannot
//      tunnel through thin walls at any speed);
//   2. steps the simulation and writes dynamic bodies' poses back to their transforms;
//   3. compares the touching pairs with the previous step's and calls OnCollisionEnter/Exit
//      and OnTriggerEnter/Exit on the components of both objects.
// A collider that is disabled or destroyed while touching raises no exit.
//
// Whoever runs an Engine owns one, and only one at a time (the application, a test, a
// benchmark); declare it after the engine:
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

    void OnBeforeFixedUpdate() override;
    void OnAfterFixedUpdate() override;

    // Brings the world up to date with the scene without stepping (queries call it).
    void SyncTransforms();
    // One step of `dt` seconds: sync, simulate, contacts. The module calls it each fixed step.
    // Debris (Physics::SetDebrisLayer) steps in its own world during the sync, before the
    // game's bodies are synced.
    void Simulate(float dt);

    struct Stats {
        int bodies = 0;     // Bullet collision objects in the world
        int pairs = 0;      // touching pairs after the last step
        int overlaps = 0;   // pairs whose bounds overlap (the narrow phase's work)
        int awake = 0;      // dynamic bodies simulated in the last step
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
