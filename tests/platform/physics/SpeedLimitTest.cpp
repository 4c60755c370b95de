// A dynamic body's speeds after a step: its spin never above its maximum angular velocity, and
// a body pushed out of an overlap never faster than the speed it could have had from the step
// alone (its speed before, plus one step of gravity) plus its maximum depenetration velocity.
// Game bodies and debris pieces alike.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace {
constexpr int DebrisLayer = 15;

struct Case {
    const char* what;
    bool debris;   // on the debris layer
    bool overlap;  // starts a little inside a fixed block, at rest; otherwise spins in free space
};

TEST(SpeedLimitTest, StepsNeverLeaveABodyFasterThanItsLimits) {
    const Case cases[] = {
        {"game body spinning", false, false},
        {"game body pushed out", false, true},
        {"debris spinning", true, false},
        {"debris pushed out", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        PhysicsWorld physics(engine);
        Layers::Define(DebrisLayer, "Fx");
        Physics::SetDebrisLayer(DebrisLayer);
        if (c.overlap) MakeBox("Block", {0, 0, 0}, {2, 2, 2});
        // A shallow overlap: Bullet pushes out of it by velocity (deeper ones by a split impulse).
        const float start = c.overlap ? 1.5f - 0.035f : 5.0f;
        GameObject* piece = MakeBox("Piece", {0, start, 0}, {1, 1, 1});
        if (c.debris) piece->SetLayer(DebrisLayer);
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetMaxAngularVelocity(2);
        body->SetMaxDepenetrationVelocity(0.1f);  // Bullet alone pushes out at 0.35
        if (!c.overlap) body->SetAngularVelocity({0, 40, 30});
        float fastest = 0, fastestSpin = 0;
        for (int step = 0; step < 10; ++step) {
            engine.RunSeconds(Time::FixedDeltaTime());
            fastest = std::max(fastest, glm::length(body->Velocity()));
            fastestSpin = std::max(fastestSpin, glm::length(body->AngularVelocity()));
        }
        EXPECT_LE(fastestSpin, 2.0f + 1e-3f);
        const float oneStepOfGravity = glm::length(Physics::Gravity()) * Time::FixedDeltaTime();
        EXPECT_LE(fastest, oneStepOfGravity + 0.1f + 1e-3f);
        if (c.overlap) {
            EXPECT_GT(piece->GetTransform()->Position().y, start) << "pushed out at all";
        }
    }
}
}  // namespace
