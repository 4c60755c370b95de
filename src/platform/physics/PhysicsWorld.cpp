/*
 * Drives the Bullet backend from the engine's fixed-step hooks: PreStep before the components'
 * FixedUpdate, a full Simulate after it. The newest world becomes the current one.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/bullet/BulletBackend.h"
#include "platform/time/Time.h"

namespace {
PhysicsWorld* currentWorld = nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), backend_(std::make_unique<BulletBackend>()) {
    engine_.AddModule(this);
    currentWorld = this;
}

PhysicsWorld::~PhysicsWorld() {
    // The engine may already be gone when the world is declared before it.
    if (Engine::Current() == &engine_) engine_.RemoveModule(this);
    // A newer world stays current. Clearing the pointer before the backend goes keeps Current()
    // from returning a half-destroyed world.
    if (currentWorld == this) currentWorld = nullptr;
    backend_.reset();
}

PhysicsWorld* PhysicsWorld::Current() { return currentWorld; }

void PhysicsWorld::OnBeforeFixedUpdate() { backend_->PreStep(); }

void PhysicsWorld::OnAfterFixedUpdate() { Simulate(Time::FixedDeltaTime()); }

void PhysicsWorld::SyncTransforms() { backend_->Sync(0); }

void PhysicsWorld::Simulate(float dt) {
    // Written this way round so that a NaN is rejected along with zero and negative steps.
    if (!(dt > 0)) return;
    backend_->Sync(dt);
    backend_->Step(dt);
    backend_->GatherContacts();
    stats_.bodies = backend_->ObjectCount();
    stats_.pairs = backend_->PairCount();
    stats_.sweeps = backend_->SweepCount();
    stats_.overlaps = backend_->OverlapCount();
    stats_.awake = backend_->AwakeCount();
    ++stats_.steps;
    // Last, so callbacks see this step's stats.
    backend_->DispatchEvents();
}
