#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace {

class DynamicsTest : public ::testing::Test {
protected:
    GameObject* MakeDynamicBox(const std::string& name, const Vector3& pos, float size = 1) {
        GameObject* o = MakeBox(name, pos, Vector3(size));
        body = o->AddComponent<Rigidbody>();
        return o;
    }
    Engine engine;
    PhysicsWorld physics{engine};
    Rigidbody* body = nullptr;
};

TEST_F(DynamicsTest, BoxFallsOntoTheFloorRestsAndSleeps) {
    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* box = MakeDynamicBox("Box", {0, 3, 0});
    auto* rec = box->AddComponent<ContactRecorder>();
    engine.RunSeconds(0.5);
    EXPECT_LT(body->Velocity().y, -2.0f);  // falling, the velocity written back
    engine.RunSeconds(3.5);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.5f, 0.03f);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(rec->Count("enter"), 1);
    EXPECT_NEAR(rec->entries[0].normal.y, 1.0f, 0.05f);  // out of the floor, toward the box
}

TEST_F(DynamicsTest, EndlessGroundHoldsBodiesEverywhereButNotOnABody) {
    MemoryLogSink log;
    GameObject* ground = GameObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.4f, 0});
    auto* plane = ground->AddComponent<PlaneCollider>();
    // Far from the plane's origin, and with no sweep: a falling box still lands on it.
    GameObject* box = MakeDynamicBox("Box", {400, 3, -250});
    body->SetCollisionDetectionMode(CollisionDetectionMode::NoSweep);
    auto* rec = box->AddComponent<ContactRecorder>();
    engine.RunSeconds(4);
    EXPECT_NEAR(box->GetTransform()->Position().y, 0.1f, 0.03f);
    EXPECT_TRUE(body->IsSleeping());
    ASSERT_EQ(rec->Count("enter"), 1);
    EXPECT_NEAR(rec->entries[0].normal.y, 1.0f, 0.05f);
    EXPECT_LT(Vec::Distance(plane->ClosestPoint({3, 2, 1}), Vector3(3, -0.4f, 1)), 1e-5f);
    EXPECT_EQ(plane->ClosestPoint({3, -2, 1}), Vector3(3, -2, 1));  // below: inside already

    // On a body it is no ground: the box under it falls on, with one warning.
    GameObject* carried = MakeDynamicBox("Carried", {-5, 5, 0});
    body->SetUseGravity(false);
    GameObject* flat = GameObject::Create("Flat", carried->GetTransform());
    flat->AddComponent<PlaneCollider>();
    MakeDynamicBox("Under", {-5, 3, 0});
    Rigidbody* under = body;
    engine.RunSeconds(0.5);
    EXPECT_LT(under->GetTransform()->Position().y, 2.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(DynamicsTest, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float expectedDv;  // for 10 units on a 2 kg body over one 0.02 s step
    } cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
                 {ForceMode::Acceleration, 10.0f * 0.02f},
                 {ForceMode::Impulse, 10.0f / 2},
                 {ForceMode::VelocityChange, 10.0f}};
    float x = 0;
    for (const Case& c : cases) {
        MakeDynamicBox("Box", {x, 0, 0}, 0.5f);
        x += 5;
        body->SetUseGravity(false);
        body->SetMass(2);
        body->AddForce({10, 0, 0}, c.mode);
        Rigidbody* b = body;
        physics.Simulate(0.02f);
        EXPECT_NEAR(b->Velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        // A force acts for one step only.
        physics.Simulate(0.02f);
        EXPECT_NEAR(b->Velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(DynamicsTest, ForceAtAPositionTurnsTheBodyOnlyOffCentre) {
    MakeDynamicBox("Centre", {0, 0, 0});
    body->SetUseGravity(false);
    Rigidbody* centre = body;
    centre->AddForceAtPosition({0, 0, 100}, {0, 0, 0});
    MakeDynamicBox("Edge", {5, 0, 0});
    body->SetUseGravity(false);
    Rigidbody* edge = body;
    edge->AddForceAtPosition({0, 0, 100}, {5.5f, 0, 0});  // push +z at the +x edge
    physics.Simulate(0.02f);
    EXPECT_NEAR(glm::length(centre->AngularVelocity()), 0.0f, 1e-5f);
    EXPECT_GT(centre->Velocity().z, 0.0f);
    // r x F = (0.5, 0, 0) x (0, 0, 100) = (0, -50, 0).
    EXPECT_LT(edge->AngularVelocity().y, -0.1f);
    EXPECT_NEAR(edge->Velocity().z, centre->Velocity().z, 1e-4f);
}

// A body turns about the middle of its colliders, wherever its own origin is: pushed there it
// only moves, and a piece lying off its origin (a fragment keeps the broken block's origin)
// settles flat on the floor instead of swinging about a point outside itself.
TEST_F(DynamicsTest, BodiesTurnAboutTheMiddleOfTheirColliders) {
    GameObject* offset = GameObject::Create("Offset");
    offset->GetTransform()->SetPosition({0, 5, 0});
    offset->AddComponent<BoxCollider>()->SetCenter({2, 0, 0});
    auto* pushed = offset->AddComponent<Rigidbody>();
    pushed->SetUseGravity(false);
    pushed->AddForceAtPosition({0, 0, 100}, {2, 5, 0});  // at the box's middle
    physics.Simulate(0.02f);
    EXPECT_NEAR(glm::length(pushed->AngularVelocity()), 0.0f, 1e-4f);
    EXPECT_GT(pushed->Velocity().z, 0.0f);
    pushed->AddForceAtPosition({0, 0, 100}, offset->GetTransform()->Position());  // at the origin
    physics.Simulate(0.02f);
    EXPECT_GT(pushed->AngularVelocity().y, 0.1f);  // (-2, 0, 0) x (0, 0, 100) turns about +y

    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* piece = GameObject::Create("Piece");
    piece->GetTransform()->SetPosition({-5, 1, 0});
    MeshPtr slab = MeshBuilder::Box({0.6f, 0.2f, 0.6f});
    for (Vector3& v : slab->vertices) v += Vector3(0.7f, -0.3f, 0);  // off the origin, as cut
    piece->AddComponent<MeshFilter>()->mesh = slab;
    piece->AddComponent<MeshCollider>();
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode::NoSweep);
    engine.RunSeconds(3);
    EXPECT_TRUE(rb->IsSleeping());
    Quaternion q = piece->GetTransform()->Rotation();
    EXPECT_GT(std::abs(q.w), 0.999f);  // still flat: it dropped and settled where it fell
    EXPECT_NEAR(piece->GetTransform()->Position().x, -5.0f, 0.15f);
    EXPECT_NEAR(piece->GetTransform()->Position().y, 0.4f, 0.03f);  // the slab's bottom on the floor
}

TEST_F(DynamicsTest, DragAndMaximumAngularVelocity) {
    MakeDynamicBox("Box", {0, 0, 0});
    body->SetUseGravity(false);
    body->SetDrag(2);
    body->SetMaxAngularVelocity(2);
    body->SetVelocity({10, 0, 0});
    body->SetAngularVelocity({0, 50, 0});
    engine.RunSeconds(1.0);
    // v *= 1 / (1 + drag * dt) for each of the 50 steps.
    EXPECT_NEAR(body->Velocity().x, 10 * std::pow(1 / 1.04f, 50.0f), 0.05f);
    EXPECT_LE(glm::length(body->AngularVelocity()), 2.0f + 1e-4f);
}

TEST_F(DynamicsTest, SleepHoldsABodyUntilWokenUp) {
    GameObject* box = MakeDynamicBox("Box", {0, 5, 0});
    body->Sleep();
    engine.RunSeconds(0.5);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_FLOAT_EQ(box->GetTransform()->Position().y, 5.0f);
    body->WakeUp();
    engine.RunSeconds(0.5);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_LT(box->GetTransform()->Position().y, 4.0f);
}

TEST_F(DynamicsTest, PushesGivenBeforeSleepDoNotWaitForTheWakeUp) {
    GameObject* box = MakeDynamicBox("Box", {0, 5, 0});
    body->SetUseGravity(false);
    engine.RunSeconds(0.1);
    body->AddForce({50, 0, 0});
    body->AddForce({0, 3, 0}, ForceMode::Impulse);
    body->AddTorque({0, 9, 0}, ForceMode::VelocityChange);
    body->Sleep();
    engine.RunSeconds(0.5);
    body->WakeUp();
    engine.RunSeconds(0.5);
    EXPECT_EQ(body->Velocity(), Vector3(0));
    EXPECT_EQ(body->AngularVelocity(), Vector3(0));
    EXPECT_FLOAT_EQ(box->GetTransform()->Position().x, 0.0f);
}

TEST_F(DynamicsTest, KinematicMovePositionPushesADynamicBody) {
    GameObject* target = MakeDynamicBox("Target", {0, 0, 2});
    body->SetUseGravity(false);
    Rigidbody* targetBody = body;
    GameObject* paddle = MakeDynamicBox("Paddle", {0, 0, 0});
    body->SetIsKinematic(true);
    Rigidbody* paddleBody = body;
    for (int i = 0; i < 50; ++i) {
        paddleBody->MovePosition(paddle->GetTransform()->Position() + Vector3(0, 0, 0.1f));
        engine.Step();
    }
    EXPECT_NEAR(paddle->GetTransform()->Position().z, 0.1f * 50 * 50 / 60.0f, 0.5f);
    EXPECT_GT(target->GetTransform()->Position().z, 3.0f);
    EXPECT_GT(targetBody->Velocity().z, 0.5f);
}

TEST_F(DynamicsTest, SpawnedKinematicBlockBecomesDynamicAndAsleep) {
    // The block spawn sequence: kinematic without collisions while it grows, then a body that
    // sleeps where it stands and still meets balls.
    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* block = MakeDynamicBox("Block", {0, 0.5f, 5});
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
    engine.RunFrames(10);
    body->SetIsKinematic(false);
    body->SetDetectCollisions(true);
    body->Sleep();
    engine.RunFrames(10);
    EXPECT_NEAR(block->GetTransform()->Position().y, 0.5f, 1e-3f);
    GameObject* ball = MakeKinematicBall("Ball", {0, 0.5f, 0}, 0.25f, {0, 0, 20});
    engine.RunSeconds(0.5);
    EXPECT_EQ(ball->GetComponent<TestBall>()->contacts, 1);
    EXPECT_LT(ball->GetComponent<TestBall>()->velocity.z, 0.0f);
}

TEST_F(DynamicsTest, SleepingBlocksCarriedByTheirParentStillReachTheDeathLine) {
    GameObject* blocks = GameObject::Create("Blocks");
    GameObject* block = MakeDynamicBox("Block", {0, 0, 5});
    block->GetTransform()->SetParent(blocks->GetTransform());
    body->SetUseGravity(false);
    body->Sleep();
    GameObject* line = MakeBox("DeathLine", {0, 0, 0}, {10, 2, 0.5f}, true);
    auto* rec = line->AddComponent<ContactRecorder>();
    for (int i = 0; i < 120 && rec->Count("trigger_enter") == 0; ++i) {
        blocks->GetTransform()->Translate({0, 0, -0.05f});
        engine.Step();
    }
    EXPECT_EQ(rec->Count("trigger_enter"), 1);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(physics.GetStats().awake, 0);
}

TEST_F(DynamicsTest, ConvexMeshFragmentFallsAndRestsOnItsHull) {
    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* fragment = GameObject::Create("Fragment");
    fragment->GetTransform()->SetPosition({0, 2, 0});
    fragment->AddComponent<MeshFilter>()->mesh = MeshBuilder::Box({1, 0.4f, 1});
    fragment->AddComponent<MeshCollider>();  // takes the filter's mesh
    auto* rb = fragment->AddComponent<Rigidbody>();
    engine.RunSeconds(3);
    EXPECT_NEAR(fragment->GetTransform()->Position().y, 0.2f, 0.05f);
    EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->Name(), "Fragment");
    EXPECT_NEAR(hit.point.y, 0.4f, 0.05f);
}

// A piece shrinking away (as destruction fragments do) tumbles across the floor: only its scale
// changes from step to step. Its colliders rebuilt every step as well (a setting touched) must
// change nothing: the body moves bit for bit the same, for a lone hull off its origin, a box off
// its origin, two boxes and a box about its origin. On a debris layer too, where the fragments
// are.
TEST(ShrinkingBodyTest, MovesExactlyAsWhenItsCollidersAreRebuiltEveryStep) {
    struct Case {
        const char* name;
        int shape;  // 0 hull, 1 box, 2 two boxes, 3 a box about its origin
        bool debris;
    };
    const Case cases[] = {{"hull", 0, false},
                          {"box", 1, false},
                          {"two boxes", 2, false},
                          {"centred box", 3, false},
                          {"hull debris", 0, true}};
    struct Result {
        Vector3 position, velocity, angularVelocity;
        Quaternion rotation;
        float scale = 1;
    };
    auto play = [](const Case& c, bool rebuild) {
        Engine engine;
        PhysicsWorld physics(engine);
        if (c.debris) {
            Layers::Define(15, "Fx");
            Physics::SetDebrisLayer(15);
        }
        MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* piece = GameObject::Create("Piece");
        if (c.debris) piece->SetLayer(15);
        piece->GetTransform()->SetPosition({0, 1.5f, 0});
        piece->GetTransform()->SetRotation(Quat::Euler({20, 30, 10}));
        std::vector<BoxCollider*> boxes;
        MeshCollider* hull = nullptr;
        if (c.shape == 0) {
            auto mesh = MeshBuilder::Box({1, 0.4f, 0.7f});
            for (Vector3& v : mesh->vertices) v += Vector3(0.6f, 0.1f, -0.2f);
            hull = piece->AddComponent<MeshCollider>();
            hull->SetOptimizeHull(false);
            hull->SetSharedMesh(mesh);
        } else {
            boxes.push_back(piece->AddComponent<BoxCollider>());
            boxes[0]->SetSize({1, 0.4f, 0.7f});
            if (c.shape != 3) boxes[0]->SetCenter({0.5f, 0.1f, 0});
            if (c.shape == 2) {
                boxes.push_back(piece->AddComponent<BoxCollider>());
                boxes[1]->SetSize({0.3f, 0.9f, 0.3f});
                boxes[1]->SetCenter({-0.4f, 0, 0.2f});
            }
        }
        auto* rb = piece->AddComponent<Rigidbody>();
        if (c.debris) rb->SetCollisionDetectionMode(CollisionDetectionMode::NoSweep);
        rb->SetVelocity({2, 1, 0.5f});
        rb->SetAngularVelocity({3, -2, 4});
        float scale = 1;
        for (int i = 0; i < 60; ++i) {
            scale *= 0.985f;
            piece->GetTransform()->SetLocalScale(scale);
            if (rebuild) rb->SetMass(rb->Mass());  // more than the scale changed: rebuilt
            engine.Step();
        }
        Result r;
        r.position = piece->GetTransform()->Position();
        r.rotation = piece->GetTransform()->Rotation();
        r.velocity = rb->Velocity();
        r.angularVelocity = rb->AngularVelocity();
        r.scale = scale;
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result rescaled = play(c, false), rebuilt = play(c, true);
        EXPECT_GT(glm::length(rescaled.position - Vector3(0, 1.5f, 0)), 0.5f);  // it went somewhere
        EXPECT_GT(glm::length(rescaled.angularVelocity), 0.01f);
        EXPECT_EQ(rescaled.position, rebuilt.position);
        EXPECT_EQ(rescaled.rotation, rebuilt.rotation);
        EXPECT_EQ(rescaled.velocity, rebuilt.velocity);
        EXPECT_EQ(rescaled.angularVelocity, rebuilt.angularVelocity);
    }
}

TEST_F(DynamicsTest, ChildCollidersMoveWithTheirBodyAndReportToBoth) {
    GameObject* root = GameObject::Create("Turtle");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* rootRec = root->AddComponent<ContactRecorder>();
    GameObject* shell = GameObject::Create("Shell", root->GetTransform());
    shell->GetTransform()->SetLocalPosition({2, 0, 0});
    shell->AddComponent<BoxCollider>();
    auto* shellRec = shell->AddComponent<ContactRecorder>();
    MakeBox("Wall", {2, 0, 3}, {4, 0.5f, 1});  // lower than the shell
    for (int i = 0; i < 30; ++i) {
        root->GetTransform()->Translate({0, 0, 0.1f});
        engine.Step();
    }
    EXPECT_EQ(shellRec->Count("enter"), 1);
    EXPECT_EQ(rootRec->Count("enter"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 5, root->GetTransform()->Position().z}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->Name(), "Shell");
    EXPECT_EQ(hit.GetRigidbody(), rb);
}

TEST_F(DynamicsTest, ScaledCollidersFollowTheirScale) {
    GameObject* box = MakeBox("Box", {0, 0, 0}, {1, 1, 1});
    box->GetTransform()->SetLocalScale(4);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8, 1e-3f);
    box->GetTransform()->SetLocalScale(0.5f);
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.75f, 1e-3f);
    EXPECT_NEAR(box->GetComponent<BoxCollider>()->GetBounds().Size().x, 0.5f, 1e-5f);
}

}  // namespace
