// Counts heap allocations of the whole test program, to hold the physics step to none once
// warmed up.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/core/Memory.h"
#include "platform/physics/bullet/BulletAllocator.h"

namespace {

TEST(PhysicsAllocation, WarmedUpStepsAllocateNothing) {
    Engine engine;
    PhysicsWorld physics(engine);
    // An arena of walls with blocks, pickups, a trigger around it all and bouncing balls.
    MakeBox("North", {0, 0, 20}, {40, 2, 0.2f});
    MakeBox("South", {0, 0, -20}, {40, 2, 0.2f});
    MakeBox("East", {20, 0, 0}, {0.2f, 2, 40});
    MakeBox("West", {-20, 0, 0}, {0.2f, 2, 40});
    MakeBox("Arena", {0, 0, 0}, {39, 4, 39}, true);
    for (int i = 0; i < 40; ++i) {
        GameObject* block = MakeBox("Block", {-15.0f + (i % 8) * 4, 0, -10.0f + (i / 8) * 5}, {1, 1, 1});
        auto* rb = block->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->Sleep();
    }
    for (int i = 0; i < 5; ++i) MakeBox("Pickup", {-17.0f + i * 8, 0, 15}, {1, 1, 1}, true);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 30; ++i) {
        float a = i * 0.37f;
        balls.push_back(
            MakeKinematicBall("Ball", {-18.0f + i, 0, -18}, 0.25f, Vector3(std::sin(a), 0, std::cos(a)) * 20.0f));
    }
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            // Pool traffic: one ball leaves play and one comes back every few frames.
            if (f % 7 == 0) {
                GameObject* b = balls[(f / 7) % balls.size()];
                b->SetActive(!b->ActiveSelf());
            }
            engine.Step();
        }
    };
    run(1800);
    long long before = Memory::AllocationCount();
    long bulletBefore = BulletAllocator::SystemAllocations();
    int64_t stepsBefore = physics.GetStats().steps;
    run(600);
    EXPECT_EQ(Memory::AllocationCount() - before, 0);
    EXPECT_EQ(BulletAllocator::SystemAllocations() - bulletBefore, 0);
    EXPECT_EQ(physics.GetStats().steps - stepsBefore, 500);
    EXPECT_GT(physics.GetStats().pairs, 0);
}

}  // namespace
