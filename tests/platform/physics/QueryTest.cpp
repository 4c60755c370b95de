/*
 * Checks rays, sphere casts and overlaps against three boxes lined up along +z, with expected
 * distances worked out from the box faces. The fixture puts two solid boxes on layers of their own
 * and a trigger in front of them, so a layer mask or trigger setting alone decides which box
 * answers first. The last test runs without a physics world, where a ray finds nothing.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace {

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::Define(8, "Near");
        Layers::Define(9, "Far");
        // Faces met from the origin: Zone at z = 1.5, Near at 4.5, Far at 9.5.
        MakeBox("Near", {0, 0, 5}, {2, 2, 1})->SetLayer(8);
        MakeBox("Far", {0, 0, 10}, {2, 2, 1})->SetLayer(9);
        MakeBox("Zone", {0, 0, 2}, {2, 2, 1}, true);
    }
    // Declared before the world, which is built from it and so is also destroyed first.
    Engine engine;
    PhysicsWorld physics{engine};
};

TEST_F(QueryTest, RaycastFindsTheNearestColliderInTheMask) {
    struct Case {
        const char* label;
        uint32_t mask;
        // The "too short" case stops at 4.4, just 0.1 before Near's front face.
        float maxDistance;
        QueryTriggerInteraction triggers;
        const char* expected;  // null: no hit
        float distance;
    } cases[] = {
        {"all", Physics::AllLayers, 100, QueryTriggerInteraction::Ignore, "Near", 4.5f},
        {"far only", 1u << 9, 100, QueryTriggerInteraction::Ignore, "Far", 9.5f},
        {"too short", Physics::AllLayers, 4.4f, QueryTriggerInteraction::Ignore, nullptr, 0},
        {"triggers too", Physics::AllLayers, 100, QueryTriggerInteraction::Collide, "Zone", 1.5f},
        {"empty mask", 0, 100, QueryTriggerInteraction::Ignore, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        // The direction has length 3 on purpose: distances must still come back in world units,
        // 4.5 for Near and not 1.5.
        bool found = Physics::Raycast({0, 0, 0}, {0, 0, 3}, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.collider->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along z, so the hit's z equals its distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST_F(QueryTest, DegenerateRaysHitNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -5));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0, {0, 0, 1}, hit));
}

TEST_F(QueryTest, RaycastAllSortsByDistance) {
    std::vector<RaycastHit> hits;
    // Two, not three: without a trigger argument the Zone box is left out.
    ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100, Physics::AllLayers), 2);
    EXPECT_EQ(hits[0].collider->Name(), "Near");
    EXPECT_EQ(hits[1].collider->Name(), "Far");
}

TEST_F(QueryTest, SphereCastStopsWhereTheSphereTouches) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0.5f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider->Name(), "Near");
    // The distance is how far the centre travels, 4.5 - 0.5 = 4, while the point lies on the box's
    // face at 4.5.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
    // Overlapping at the start: that collider is not reported.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 5}, 0.5f, {0, 0, 1}, hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.collider->Name(), "Far");
}

TEST_F(QueryTest, OverlapSphereAndQueriesSeeMovesOfThisFrame) {
    std::vector<Collider*> found;
    // The sphere covers z from 4 to 6, which reaches Near alone until Far moves to span 5.5 to
    // 6.5.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1, found), 1);
    GameObject* far = GameObject::Find("Far");
    far->GetTransform()->SetPosition({0, 0, 6});  // not yet stepped
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1, found), 2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit));
    // Coming from z = 20, the ray meets Far's back face at 6 + 0.5; its old place would have given
    // 10.5.
    EXPECT_NEAR(hit.point.z, 6.5f, 1e-3f);
}

TEST(QueryWithoutWorld, FindsNothing) {
    Engine engine;
    MakeBox("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The shape's bounds still read from the transform.
    EXPECT_NEAR(GameObject::Find("Box")->GetComponent<BoxCollider>()->GetBounds().Min().z, 4, 1e-5f);
}

}  // namespace
