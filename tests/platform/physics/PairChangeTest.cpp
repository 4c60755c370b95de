// A touching pair whose body moves between the game's world and the debris world (its layer
// changed while it rests) leaves one world's pairs and enters the other's in the same step:
// for the game it neither ended nor began, so no exit and no second enter.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace {
constexpr int DebrisLayer = 15;
constexpr int GameLayer = 0;

TEST(PairChangeTest, ABodyMovedBetweenWorldsWhileTouchingRaisesNothing) {
    struct Case {
        const char* what;
        int from, to;
    };
    const Case cases[] = {
        {"game body turned debris", GameLayer, DebrisLayer},
        {"debris piece turned game body", DebrisLayer, GameLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        PhysicsWorld physics(engine);
        Layers::Define(DebrisLayer, "Fx");
        Physics::SetDebrisLayer(DebrisLayer);
        GameObject* floor = MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
        auto* onFloor = floor->AddComponent<ContactRecorder>();
        GameObject* box = MakeBox("Box", {0, 0.6f, 0}, {1, 1, 1});
        box->SetLayer(c.from);
        box->AddComponent<Rigidbody>();
        auto* onBox = box->AddComponent<ContactRecorder>();
        engine.RunSeconds(1.0);
        ASSERT_EQ(onBox->Count("enter"), 1);
        const int floorEnters = onFloor->Count("enter");
        box->SetLayer(c.to);
        engine.RunSeconds(1.0);
        EXPECT_EQ(onBox->Count("enter"), 1);
        EXPECT_EQ(onBox->Count("exit"), 0);
        EXPECT_EQ(onFloor->Count("enter"), floorEnters);
        EXPECT_EQ(onFloor->Count("exit"), 0);
        EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.05f) << "still resting on the floor";
    }
}
}  // namespace
