#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    Engine engine;
    PhysicsWorld physics{engine};
};

TEST_F(LifecycleTest, ShapesOfABodyComeAndGoSafely) {
    GameObject* root = GameObject::Create("Body");
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* own = root->AddComponent<BoxCollider>();
    GameObject* child = GameObject::Create("Arm", root->GetTransform());
    child->GetTransform()->SetLocalPosition({3, 0, 0});
    auto* arm = child->AddComponent<SphereCollider>();
    engine.RunFrames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, arm);

    // Destroyed mid-frame, then the world is queried and re-filtered before the next step.
    Destroy(arm->GetGameObject());
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
    Physics::IgnoreLayerCollision(0, 3);
    engine.RunFrames(2);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, own);

    // The shape changes while the body is switched off, then the body comes back.
    root->GetComponent<Rigidbody>()->SetEnabled(false);
    own->SetSize({4, 1, 1});
    engine.RunFrames(2);
    root->GetComponent<Rigidbody>()->SetEnabled(true);
    engine.RunFrames(2);
    ASSERT_TRUE(Physics::Raycast({1.8f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, own);
    EXPECT_EQ(hit.GetRigidbody(), root->GetComponent<Rigidbody>());

    // Without its body the collider is a static one: a ball still meets it.
    Destroy(root->GetComponent<Rigidbody>());
    GameObject* ball = MakeKinematicBall("Ball", {0, 0, -3}, 0.25f, {0, 0, 20});
    engine.RunSeconds(0.5);
    EXPECT_EQ(ball->GetComponent<TestBall>()->contacts, 1);
    EXPECT_EQ(own->AttachedRigidbody(), nullptr);
}

TEST(PhysicsWorldLifetime, TheWorldCanGoBeforeItsColliders) {
    Engine engine;
    auto world = std::make_unique<PhysicsWorld>(engine);
    MakeBox("Wall", {0, 0, 0}, {1, 1, 1});
    MakeKinematicBall("Ball", {0, 0, 0.6f}, 0.3f, {0, 0, 0});
    engine.RunFrames(2);
    world.reset();
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    engine.RunFrames(2);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
}

}  // namespace
