#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace {

class ContactTest : public ::testing::Test {
protected:
    Engine engine;
    PhysicsWorld physics{engine};
};

TEST_F(ContactTest, FastBallNeverTunnelsThroughAThinWall) {
    // Speeds from the default ball speed up to far beyond what any settings use; the wall is
    // thinner than a tenth of the distance a ball covers in one step at the slowest of them.
    const float speeds[] = {20, 60, 200, 1000, 5000};
    const float thickness[] = {0.05f, 0.01f};
    for (float thin : thickness) {
        for (float speed : speeds) {
            SCOPED_TRACE("speed " + std::to_string(speed) + " wall " + std::to_string(thin));
            Scene& scene = engine.GetScene();
            GameObject* wall = MakeBox("Wall", {0, 0, 10}, {20, 2, thin});
            GameObject* ball = MakeKinematicBall("Ball", {0.3f, 0, 0}, 0.25f, {0, 0, speed});
            auto* rec = ball->AddComponent<ContactRecorder>();
            auto* wallRec = wall->AddComponent<ContactRecorder>();
            engine.RunSeconds(20.0 / speed + 0.2);
            ASSERT_EQ(rec->Count("enter"), 1);
            // It bounced back and stays on the near side.
            EXPECT_LT(ball->GetTransform()->Position().z, 10.0f);
            EXPECT_LT(ball->GetComponent<TestBall>()->velocity.z, 0.0f);
            const auto& e = rec->entries[0];
            EXPECT_NEAR(e.normal.z, -1.0f, 1e-3f);         // out of the wall, toward the ball
            EXPECT_NEAR(e.point.z, 10 - thin / 2, 0.02f);  // on the wall's near face
            EXPECT_EQ(wallRec->Count("enter"), 1);
            EXPECT_NEAR(wallRec->entries[0].normal.z, 1.0f, 1e-3f);  // toward the wall
            scene.DestroyImmediate(wall);
            scene.DestroyImmediate(ball);
        }
    }
}

TEST_F(ContactTest, FastBallsInAFieldOfThinWallsStopAtTheFirstWallInTheirWay) {
    // 400 thin walls in staggered rows: the broadphase trees are deep and every step of a ball
    // spans several rows, so a sweep that skips a branch it should enter lets a ball through
    // a wall to one behind it. Bullet's own sphere cast from the start finds the wall each
    // ball must meet first.
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 20; ++col) {
            const float x = -19.0f + 2.0f * col + (row % 3) * 0.45f;
            const float z = 4.0f + 1.3f * row + (col % 4) * 0.2f;
            MakeBox("Wall" + std::to_string(row) + "_" + std::to_string(col), {x, 0, z}, {0.9f, 2, 0.02f});
        }
    engine.RunSeconds(0.1);  // the walls settle into the broadphase's fixed tree
    Scene& scene = engine.GetScene();
    int met = 0;
    for (int i = 0; i < 24; ++i) {
        const Vector3 start(-14.0f + 1.17f * i, 0, 0);
        const Vector3 dir = Vec::Normalized(Vector3(0.35f * std::sin(1.7f * i), 0, 1));
        const float speed = i % 2 ? 250.0f : 90.0f;
        SCOPED_TRACE("ball " + std::to_string(i));
        RaycastHit first;
        ASSERT_TRUE(
            Physics::SphereCast(start, 0.25f, dir, first, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
        GameObject* ball = MakeKinematicBall("Ball", start, 0.25f, dir * speed);
        ball->GetComponent<TestBall>()->reflect = false;
        auto* rec = ball->AddComponent<ContactRecorder>();
        engine.RunSeconds(first.distance / speed + 0.1);
        ASSERT_GE(rec->Count("enter"), 1);
        EXPECT_EQ(rec->entries[0].other, first.collider->Name());
        EXPECT_LE(glm::dot(ball->GetTransform()->Position() - start, dir), first.distance + 1e-3f);
        met += rec->entries[0].other == first.collider->Name();
        scene.DestroyImmediate(ball);
    }
    EXPECT_EQ(met, 24);
}

TEST_F(ContactTest, BallBouncesBetweenWallsAtTheMirrorAngle) {
    MakeBox("Left", {-3, 0, 0}, {0.2f, 2, 40});
    MakeBox("Right", {3, 0, 0}, {0.2f, 2, 40});
    Vector3 v = Vec::Normalized(Vector3(1, 0, 1)) * 20.0f;
    GameObject* ball = MakeKinematicBall("Ball", {0, 0, -15}, 0.25f, v);
    auto* b = ball->GetComponent<TestBall>();
    engine.RunSeconds(0.5);
    ASSERT_GE(b->contacts, 1);
    EXPECT_NEAR(b->velocity.x, -v.x, 1e-3f);
    EXPECT_NEAR(b->velocity.z, v.z, 1e-3f);
    EXPECT_NEAR(glm::length(b->velocity), 20.0f, 1e-3f);
    engine.RunSeconds(1.0);
    // Back and forth across 6 units at 14 units/s sideways, once per wall met.
    EXPECT_GE(b->contacts, 3);
    EXPECT_LT(std::fabs(ball->GetTransform()->Position().x), 3.0f);
}

TEST_F(ContactTest, TriggerReportsEnterAndExitOnBothSidesWithoutBouncing) {
    GameObject* pickup = MakeBox("Pickup", {0, 0, 5}, {1, 1, 1}, true);
    auto* pickupRec = pickup->AddComponent<ContactRecorder>();
    GameObject* ball = MakeKinematicBall("Ball", {0, 0, 0}, 0.25f, {0, 0, 20});
    auto* ballRec = ball->AddComponent<ContactRecorder>();
    engine.RunSeconds(1.0);
    EXPECT_EQ(ballRec->Count("trigger_enter"), 1);
    EXPECT_EQ(ballRec->Count("trigger_exit"), 1);
    EXPECT_EQ(ballRec->Count("enter"), 0);
    ASSERT_EQ(pickupRec->Count("trigger_enter"), 1);
    EXPECT_EQ(pickupRec->entries[0].other, "Ball");
    EXPECT_EQ(pickupRec->Count("trigger_exit"), 1);
    EXPECT_GT(ball->GetTransform()->Position().z, 10.0f);  // went straight through
}

TEST_F(ContactTest, LeavingAnEnclosingTriggerRaisesExit) {
    GameObject* arena = MakeBox("Arena", {0, 0, 0}, {10, 4, 10}, true);
    auto* rec = arena->AddComponent<ContactRecorder>();
    MakeKinematicBall("Ball", {0, 0, 0}, 0.25f, {0, 0, 10});
    engine.RunSeconds(0.2);
    EXPECT_EQ(rec->Count("trigger_enter"), 1);
    EXPECT_EQ(rec->Count("trigger_exit"), 0);
    engine.RunSeconds(0.6);
    EXPECT_EQ(rec->Count("trigger_exit"), 1);
}

TEST_F(ContactTest, ColliderDestroyedOrDisabledWhileTouchingRaisesNoExit) {
    GameObject* zone = MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* rec = zone->AddComponent<ContactRecorder>();
    GameObject* a = MakeKinematicBall("A", {0, 0, 0}, 0.25f, {0, 0, 0});
    GameObject* b = MakeKinematicBall("B", {1, 0, 0}, 0.25f, {0, 0, 0});
    engine.RunFrames(3);
    ASSERT_EQ(rec->Count("trigger_enter"), 2);
    Destroy(a);
    b->SetActive(false);
    engine.RunFrames(5);
    EXPECT_EQ(rec->Count("trigger_exit"), 0);
    // Back in play inside the zone: a new enter.
    b->SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(rec->Count("trigger_enter"), 3);
    EXPECT_EQ(rec->Count("trigger_exit"), 0);
}

TEST_F(ContactTest, PairsNeedABodyAndRespectTheLayerMatrix) {
    Layers::Define(8, "Ball");
    Layers::Define(9, "Fx");
    // Two static colliders overlapping: nothing.
    GameObject* s1 = MakeBox("S1", {0, 0, 0}, {1, 1, 1});
    auto* s1Rec = s1->AddComponent<ContactRecorder>();
    MakeBox("S2", {0.5f, 0, 0}, {1, 1, 1}, true);
    // A kinematic body on a layer that ignores "Fx".
    Physics::IgnoreLayerCollision(8, 9);
    GameObject* fx = MakeBox("Fx", {10, 0, 0}, {1, 1, 1});
    fx->SetLayer(9);
    auto* fxRec = fx->AddComponent<ContactRecorder>();
    GameObject* ball = MakeKinematicBall("Ball", {10, 0, 0}, 0.3f, {0, 0, 0});
    ball->SetLayer(8);
    // Kinematic against static on default layers: reported.
    GameObject* wall = MakeBox("Wall", {20, 0, 0}, {1, 1, 1});
    auto* wallRec = wall->AddComponent<ContactRecorder>();
    MakeKinematicBall("Ball2", {20, 0, 0.6f}, 0.3f, {0, 0, 0});
    engine.RunFrames(4);
    EXPECT_EQ(s1Rec->entries.size(), 0u);
    EXPECT_EQ(fxRec->entries.size(), 0u);
    EXPECT_EQ(wallRec->Count("enter"), 1);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // Turning the pair back on finds the overlap.
    Physics::IgnoreLayerCollision(8, 9, false);
    engine.RunFrames(2);
    EXPECT_EQ(fxRec->Count("enter"), 1);
}

TEST_F(ContactTest, DetectCollisionsSwitchesABodyOutOfEveryPair) {
    GameObject* wall = MakeBox("Wall", {0, 0, 0}, {1, 1, 1});
    auto* rec = wall->AddComponent<ContactRecorder>();
    GameObject* ball = MakeKinematicBall("Ball", {0, 0, 0.6f}, 0.3f, {0, 0, 0});
    ball->GetComponent<Rigidbody>()->SetDetectCollisions(false);
    engine.RunFrames(3);
    EXPECT_EQ(rec->entries.size(), 0u);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, {0, 0, -1}, hit, 4.3f));
    ball->GetComponent<Rigidbody>()->SetDetectCollisions(true);
    engine.RunFrames(2);
    EXPECT_EQ(rec->Count("enter"), 1);
    EXPECT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, -1}, hit, 4.3f));
    EXPECT_EQ(hit.collider->Name(), "Ball");
}

TEST_F(ContactTest, HandlerThatDestroysTheOtherObjectIsSafe) {
    // The ball (made first, so called first) destroys what it hits inside its own callback; the
    // victim, disabled at once, gets no callback for that contact.
    struct Breaker : Component {
        void OnCollisionEnter(const Collision& c) override { Destroy(c.gameObject); }
    };
    static int victimCalls = 0;
    victimCalls = 0;
    struct Victim : Component {
        void OnCollisionEnter(const Collision&) override { ++victimCalls; }
    };
    GameObject* ball = MakeKinematicBall("Ball", {0, 0, 0}, 0.25f, {0, 0, 20});
    ball->AddComponent<Breaker>();
    GameObject* block = MakeBox("Block", {0, 0, 3}, {1, 1, 1});
    block->AddComponent<Victim>();
    engine.RunSeconds(0.5);
    EXPECT_EQ(ball->GetComponent<TestBall>()->contacts, 1);
    EXPECT_EQ(Scene::Current()->Find("Block"), nullptr);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(physics.GetStats().pairs, 0);
}

TEST_F(ContactTest, TwoBallsEnteringOneTriggerInOneStepGiveTwoEnters) {
    GameObject* coin = MakeBox("Coin", {0, 0, 1}, {1, 1, 1}, true);
    auto* rec = coin->AddComponent<ContactRecorder>();
    MakeKinematicBall("A", {-0.2f, 0, 0}, 0.1f, {0, 0, 20});
    MakeKinematicBall("B", {0.2f, 0, 0}, 0.1f, {0, 0, 20});
    engine.RunSeconds(0.1);
    EXPECT_EQ(rec->Count("trigger_enter"), 2);
    // Same step, deterministic order: the earlier-made collider first.
    EXPECT_EQ(rec->entries[0].other, "A");
    EXPECT_EQ(rec->entries[1].other, "B");
}

}  // namespace
