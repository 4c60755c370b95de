/*
 * Runs particle systems through the engine's frames and checks how many particles live, how they
 * move and when emission ends. Make creates a system that waits for Play, with known defaults: 50
 * particles a second, each living 0.5 s at speed 2. Tests override fields before playing, run some
 * time, then read counts and particles. Emitting and being alive are separate states: a stopped
 * system stays alive until its last particle has died.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // The fields are set inside the build bracket, so playOnAwake is already false when the
    // component wakes; otherwise it could start playing before the settings are in place.
    ParticleSystem* Make(const std::string& name, Transform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        Scene::Current()->BeginBuild();
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 50;
        ps->startLifetime = 0.5f;
        ps->startSpeed = 2;
        ps->maxParticles = 100;
        Scene::Current()->EndBuild();
        return ps;
    }
    Engine engine;
    ParticleModule particles{engine};
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = Make("Fx");
    engine.RunSeconds(1);
    EXPECT_EQ(ps->ParticleCount(), 0);  // not played on awake
    ps->Play();
    engine.RunSeconds(0.2);
    // 50 a second for 0.2 s gives 10, none of them old enough to die.
    EXPECT_NEAR(ps->ParticleCount(), 10, 1);
    engine.RunSeconds(1.0);
    // Steady state: rate x lifetime.
    EXPECT_NEAR(ps->ParticleCount(), 25, 2);
    for (const Particle& p : ps->Particles()) {
        EXPECT_LT(p.age, 0.5f);
        EXPECT_NEAR(glm::length(p.velocity), 2, 1e-3f);
    }
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndClearRemovesTheLiving) {
    ParticleSystem* ps = Make("Fx");
    ps->Play();
    engine.RunSeconds(0.3);
    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive());
    int before = ps->ParticleCount();
    EXPECT_GT(before, 0);
    // Longer than the 0.5 s lifetime, so the last particle emitted before Stop is gone too.
    engine.RunSeconds(0.6);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    engine.RunSeconds(0.2);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    // Clear removes particles without ending emission, unlike Stop.
    EXPECT_TRUE(ps->IsEmitting());
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachChildSystems) {
    ParticleSystem* root = Make("Fire");
    ParticleSystem* smoke = Make("Smoke", root->GetTransform());
    // A grandchild of the root, so the calls must go down more than one level.
    ParticleSystem* sparks = Make("Sparks", smoke->GetTransform());
    root->Play();
    EXPECT_TRUE(smoke->IsPlaying());
    EXPECT_TRUE(sparks->IsPlaying());
    engine.RunSeconds(0.2);
    EXPECT_GT(sparks->ParticleCount(), 0);
    root->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(smoke->ParticleCount(), 0);
    EXPECT_EQ(sparks->ParticleCount(), 0);
    EXPECT_FALSE(root->IsAlive());
    // Without children: only the root.
    root->Play(false);
    EXPECT_FALSE(smoke->IsPlaying());
}

TEST_F(ParticleSystemTest, BurstsOneShotLifetimeColourSizeAndGravity) {
    ParticleSystem* ps = Make("Hit");
    ps->rateOverTime = 0;
    ps->loop = false;
    ps->duration = 0.5f;
    // Pairs of time and count: 20 at the start and 5 more at 0.25 s. Lifetime is 1 s, so at about
    // 0.3 s all 25 are alive.
    ps->bursts = {{0, 20}, {0.25f, 5}};
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    ps->startLifetime = 1;
    ps->colorOverLifetime = true;
    ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    ps->Play();
    engine.Step();
    EXPECT_EQ(ps->ParticleCount(), 20);
    engine.RunSeconds(0.3);
    EXPECT_EQ(ps->ParticleCount(), 25);
    const Particle& p = ps->Particles()[0];
    float t = p.age / p.lifetime;
    // The size curve and the colour fade both fall from 1 to 0 over the lifetime, so at age 0.3
    // either is near 0.7.
    EXPECT_NEAR(p.size, 1 - t, 0.02f);
    EXPECT_NEAR(p.color.a, 1 - t, 0.02f);
    EXPECT_LT(p.velocity.y, -2.0f);  // falling
    // About 0.8 s since Play, past the 0.5 s duration. The second burst dies near 1.25 s, within
    // the next second of running.
    engine.RunSeconds(0.5);
    EXPECT_FALSE(ps->IsEmitting());  // one cycle only
    engine.RunSeconds(1.0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, NeverExceedsMaxParticlesNorAllocatesWhileRunning) {
    ParticleSystem* ps = Make("Fx");
    ps->rateOverTime = 10000;
    ps->maxParticles = 64;
    ps->Play();
    // Read after Play, with maxParticles already set, so that a buffer growing while frames run
    // would show as a changed capacity.
    size_t capacity = ps->Particles().capacity();
    engine.RunSeconds(1);
    EXPECT_EQ(ps->ParticleCount(), 64);
    EXPECT_EQ(ps->Particles().capacity(), capacity);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem* local = Make("Local");
    ParticleSystem* world = Make("World");
    world->simulationSpace = ParticleSpace::World;
    for (ParticleSystem* ps : {local, world}) {
        ps->shape = ParticleShape::Point;
        ps->startSpeed = 0;
        ps->rateOverTime = 0;
        ps->startLifetime = 10;
        ps->Play();
        ps->Emit(1);
    }
    // The emitter moves after the particle was born. A local particle is carried along to x 5,
    // while a world one keeps its birthplace at 0.
    local->GetTransform()->SetPosition({5, 0, 0});
    world->GetTransform()->SetPosition({5, 0, 0});
    engine.Step();
    EXPECT_NEAR(local->WorldPosition(local->Particles()[0]).x, 5, 1e-4f);
    EXPECT_NEAR(world->WorldPosition(world->Particles()[0]).x, 0, 1e-4f);
}

}  // namespace
