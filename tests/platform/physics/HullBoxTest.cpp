#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

#include "PhysicsTestSupport.h"
#include "platform/physics/bullet/HullBoxCollision.h"
#include "platform/render/Mesh.h"

namespace {

// An uneven piece of 14 points, as a cut block leaves them.
void AddPiece(btConvexHullShape& hull) {
    const btVector3 points[] = {{-0.4f, -0.2f, -0.3f},  {0.5f, -0.25f, -0.2f}, {0.45f, 0.3f, -0.35f},
                                {-0.35f, 0.25f, -0.3f}, {-0.45f, -0.3f, 0.3f}, {0.4f, -0.2f, 0.35f},
                                {0.5f, 0.2f, 0.3f},     {-0.4f, 0.3f, 0.25f},  {0, 0.4f, 0},
                                {0, -0.4f, 0.05f},      {0.6f, 0, 0},          {-0.55f, 0.05f, 0},
                                {0.1f, 0, 0.45f},       {-0.1f, 0.05f, -0.45f}};
    for (const btVector3& p : points) hull.addPoint(p, false);
    hull.setMargin(0.005f);
}

// Bullet's own answer for the pair: the signed distance of the two surfaces. (Its normal is not
// always the face's once the piece is inside the box's margin: the depth is what is compared.)
struct Reference {
    bool found = false;
    btScalar distance = 0;
};
Reference BulletsOwn(const btConvexHullShape& hull, const btTransform& hullPose, const btBoxShape& box,
                     const btTransform& boxPose) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&hull, &box, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = hullPose;
    input.m_transformB = boxPose;
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    return {result.m_hasResult, result.m_distance};
}

}  // namespace

// A piece turned every way, against a wall's face away from its edges, from a little outside to
// well inside: the deepest contact is where Bullet's general solver puts the two surfaces, and
// a piece beyond reach gives none.
TEST(HullBoxTest, DeepestContactAgainstAFaceIsBulletsOwn) {
    btConvexHullShape hull;
    AddPiece(hull);
    btBoxShape wall(btVector3(0.25f, 1, 10));
    const btTransform wallPose(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(4.75f, 0, 3));
    const btVector3 out = wallPose.getBasis() * btVector3(-1, 0, 0);  // the arena's side
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f), along(-0.5f, 0.5f);
    const float within = 0.02f;
    const float gaps[] = {0.05f, 0.019f, 0.01f, 0.004f, 0.0f, -0.003f, -0.01f, -0.03f, -0.08f};
    int compared = 0;
    for (int turn = 0; turn < 40; ++turn) {
        // Drawn in a fixed order (the one GCC happened to use): the order in which a call's
        // arguments are evaluated is unspecified.
        const float turnAngle = angle(random), az = angle(random), ay = angle(random), ax = angle(random);
        const btQuaternion rotation(btVector3(ax, ay, az).normalized(), turnAngle);
        for (float gap : gaps) {
            // Place the piece so that its surface lies `gap` off the wall's face.
            btTransform pose(rotation, btVector3(0, 0, 0));
            btVector3 support = pose(hull.localGetSupportingVertex(pose.getBasis().inverse() * -out));
            const btVector3 face = wallPose * btVector3(-0.25f, along(random), along(random));
            pose.setOrigin(face - support + out * gap);  // the support includes the margin
            HullBoxContact contacts[HullBoxCollision::MaxContacts];
            const int n = HullBoxContacts(hull, pose, wall, wallPose, within, contacts, HullBoxCollision::MaxContacts);
            if (gap >= within) {
                EXPECT_EQ(n, 0) << turn << " " << gap;
                continue;
            }
            ASSERT_GT(n, 0) << turn << " " << gap;
            const HullBoxContact* deepest = &contacts[0];
            for (int i = 1; i < n; ++i)
                if (contacts[i].distance < deepest->distance) deepest = &contacts[i];
            const Reference ref = BulletsOwn(hull, pose, wall, wallPose);
            ASSERT_TRUE(ref.found);
            EXPECT_NEAR(deepest->distance, gap, 1e-4f) << turn << " " << gap;
            EXPECT_NEAR(deepest->distance, ref.distance, 2e-3f) << turn << " " << gap;
            EXPECT_GT(deepest->normal.dot(out), 0.999f) << turn << " " << gap;
            for (int i = 0; i < n; ++i) EXPECT_LT(contacts[i].distance, within);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 40 * 8);
}

// Debris pieces, as destruction throws them, against walls and onto a block of stone: they
// bounce off the walls and stay in the arena, and come to rest on the box as Bullet's general
// solver leaves them there.
TEST(HullBoxTest, PiecesBounceOffWallsAndRestOnBoxes) {
    Engine engine;
    PhysicsWorld physics(engine);
    Layers::Define(15, "Fx");
    Physics::SetDebrisLayer(15);
    MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    MakeBox("Left", {-4.75f, 1, 0}, {0.5f, 2, 20});
    MakeBox("Right", {4.75f, 1, 0}, {0.5f, 2, 20});
    MakeBox("Stone", {0, 0.5f, 6}, {3, 1, 3});
    std::vector<GameObject*> thrown;
    auto piece = [&](const Vector3& at, const Vector3& velocity, const Vector3& euler) {
        GameObject* p = GameObject::Create("Piece");
        p->SetLayer(15);
        p->GetTransform()->SetPosition(at);
        p->GetTransform()->SetRotation(Quat::Euler(euler));
        auto mesh = std::make_shared<Mesh>();
        btConvexHullShape points;
        AddPiece(points);
        for (int i = 0; i < points.getNumPoints(); ++i) {
            const btVector3& v = points.getUnscaledPoints()[i];
            mesh->vertices.emplace_back(v.x() * 0.6f, v.y() * 0.6f, v.z() * 0.6f);
        }
        auto* hull = p->AddComponent<MeshCollider>();
        hull->SetOptimizeHull(false);
        hull->SetMargin(0.005f);
        hull->SetSharedMesh(mesh);
        auto* rb = p->AddComponent<Rigidbody>();
        rb->SetCollisionDetectionMode(CollisionDetectionMode::NoSweep);
        rb->SetVelocity(velocity);
        thrown.push_back(p);
        return p;
    };
    for (int i = 0; i < 12; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        piece({side * 2.5f, 0.6f + 0.1f * float(i), float(i) - 6}, {side * (5 + 0.4f * float(i)), 1, 0.5f},
              {15.0f * float(i), 40, 10.0f * float(i)});
    }
    GameObject* resting = piece({0.3f, 2.5f, 6.2f}, {0, 0, 0}, {10, 20, 30});
    engine.RunSeconds(4);
    for (GameObject* p : thrown) {
        const Vector3 at = p->GetTransform()->Position();
        EXPECT_GT(at.x, -4.5f);
        EXPECT_LT(at.x, 4.5f);
        EXPECT_GT(at.y, 0.0f);
    }
    // On the stone's top face (y = 1): its lowest point there, within the margins.
    btConvexHullShape points;
    AddPiece(points);
    points.setLocalScaling(btVector3(0.6f, 0.6f, 0.6f));
    const Quaternion q = resting->GetTransform()->Rotation();
    float lowest = 1e9f;
    for (int i = 0; i < points.getNumPoints(); ++i) {
        const btVector3 v = points.getScaledPoint(i);
        lowest = std::min(lowest, (q * Vector3(v.x(), v.y(), v.z())).y);
    }
    EXPECT_NEAR(resting->GetTransform()->Position().y + lowest, 1.0f, 0.02f);
    EXPECT_LT(glm::length(resting->GetComponent<Rigidbody>()->Velocity()), 0.05f);
}
