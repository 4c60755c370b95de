// The game's own block and turtle, built from their templates and destroyed by hits: their
// meshes are cut into closed pieces, the block's fragments are half its size and the turtle's
// slicer cuts its rest-pose mesh at full size.
#include <gtest/gtest.h>

#include "content/GameplayLooks.h"
#include "content/GameplayMeshes.h"
#include "content/GameplayTemplates.h"
#include "content/LevelData.h"
#include "content/LevelTemplates.h"
#include "core/GameSettings.h"
#include "destruction/MeshDestroy.h"
#include "destruction/PartMesh.h"
#include "destruction/SkinMeshDestroy.h"
#include "gameplay/CubeObject.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "SliceTestSupport.h"

namespace {

// Fixture shared by the tests below. SetUp gets physics and the templates ready before a test
// instantiates anything, and the two memory sinks keep log and trace lines so that a test can
// count them afterwards.
class GameMeshTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on physics settings
    // that did not load.
    void SetUp() override {
        ASSERT_TRUE(Physics::LoadSettings());
        RegisterGameplayTemplates();
        level = GameObject::Create("Level");
    }

    // Looks at direct children only and returns the first match, or nullptr when there is none.
    // The tests therefore have to pass the transform the container is expected to hang from.
    GameObject* FindContainer(Transform* under) const {
        for (Transform* child : under->Children())
            if (child->GetGameObject()->Name() == "ObjectDisappearance") return child->GetGameObject();
        return nullptr;
    }

    // The physics world is built from the engine, so the engine has to be declared first. Members
    // are destroyed in reverse order, which ends the physics world before the engine.
    Engine engine;
    PhysicsWorld physics{engine};
    MemoryLogSink log;
    MemoryTraceSink trace;
    GameObject* level = nullptr;
};

}  // namespace

TEST_F(GameMeshTest, BlockAndTurtleMeshesCutIntoClosedPiecesThatKeepTheirVolume) {
    struct Case {
        const char* what;
        MeshPtr mesh;
    };
    for (const Case& c : {Case{"block", UnitCubeMesh()}, Case{"turtle", UnitSphereMesh()}}) {
        // The uncut volume is the reference for the sum below. It must be above zero, both as
        // proof of outward winding and because the tolerance is a fraction of it.
        const double volume = slicetest::Volume(slicetest::TrianglesOf(*c.mesh));
        ASSERT_GT(volume, 0) << c.what << " mesh is not wound outward";
        for (int seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            // CutParts gets no directions here and draws its own, so a fixed seed makes the cuts
            // repeatable.
            Random::Seed(seed);
            MeshDestroy slicer;
            std::vector<MeshDestroy::PartPtr> parts;
            parts.push_back(slicer.MakeMainPart(*c.mesh));
            slicer.CutParts(parts);
            // Each pass can at most double the parts, so four passes end at 16 or fewer. A plane
            // that misses a piece gives fewer.
            ASSERT_LE(parts.size(), 16u);
            double total = 0;
            for (const auto& part : parts) {
                const auto triangles = slicetest::TrianglesOf(*part);
                EXPECT_EQ(slicetest::OpenEdges(triangles), 0);
                total += slicetest::Volume(triangles);
            }
            // The tolerance is relative: a mesh of volume 2 may be off by 0.0002 after all its
            // cuts.
            EXPECT_NEAR(total, volume, volume * 1e-4);
        }
    }
}

TEST_F(GameMeshTest, ADestroyedBlockLeavesHalfSizeFragmentsBesideIt) {
    GameObject* block =
        Instantiate(BlockTemplateName(CubeType::Large), level->GetTransform(), Vector3(1, 0.75f, 6), Quat::Identity);
    ASSERT_NE(block, nullptr);
    auto* cube = block->GetComponent<CubeObject>();
    ASSERT_NE(cube, nullptr);
    engine.Step();
    // Taking off exactly the current health destroys the block whatever health its template gives
    // it.
    cube->Hit(cube->health);
    // The container is looked for under the level and not under the block, since it has to stay
    // when the block is destroyed.
    GameObject* container = FindContainer(level->GetTransform());
    ASSERT_NE(container, nullptr);
    const float size = GameplayLooks::Instance()->Block(CubeType::Large).size;
    // Converted to float so that the division below is not done in integers. A size of 0.5 and a
    // destroy scale of 2 would give fragments scaled 0.25.
    const float destroyScale = float(GameSettings::Instance()->DestroyScale());
    // Two pieces mean that at least one cut went through. The check also keeps the loop below from
    // passing on an empty container.
    ASSERT_GE(container->GetTransform()->ChildCount(), 2);
    for (Transform* fragment : container->GetTransform()->Children())
        EXPECT_TRUE(Vec::Approximately(fragment->LocalScale(), Vector3(size / destroyScale), 1e-5f));
    int slices = 0;
    // Each comparison adds 0 or 1, so the sum is the number of trace lines holding a slice event.
    // One hit must slice once.
    for (const auto& line : trace.lines) slices += line.find("\"ev\":\"slice\"") != std::string::npos;
    EXPECT_EQ(slices, 1);
    Destroy(block);
    // The frames give the destruction of the block time to take effect before the container is
    // looked up again.
    engine.RunFrames(2);
    EXPECT_NE(FindContainer(level->GetTransform()), nullptr) << "the fragments outlive the block";
}

TEST_F(GameMeshTest, ATurtleIsCutFromItsRestPoseAtFullSizeAndItsFragmentsOutliveIt) {
    GameObject* turtle =
        Instantiate(kTurtleTemplate, level->GetTransform(), Vector3(0, 0.3f, 6), Quat::Euler(0, 40, 0));
    ASSERT_NE(turtle, nullptr);
    auto* skin = turtle->GetComponentInChildren<SkinnedMeshRenderer>();
    auto* slicer = turtle->GetComponentInChildren<SkinMeshDestroy>();
    ASSERT_TRUE(skin && slicer);
    Transform* body = skin->GetTransform();
    EXPECT_EQ(slicer->Parent(), turtle->GetTransform());
    EXPECT_EQ(slicer->GetMaterial(), slicer->material);
    // Taken now because the slicer goes with the turtle, while the fragments are compared with
    // this material afterwards.
    const MaterialPtr material = slicer->material;
    // The rest pose: the body's mesh as it stands in the turtle before any animation.
    const Vector3 restScale = body->LocalScale();
    // Scaling along the axes multiplies a volume by the product of the three factors: a scale of
    // (2, 1, 0.5) would leave it unchanged. The scale was read before the squash below, so this is
    // the rest volume.
    const double restVolume =
        slicetest::Volume(slicetest::TrianglesOf(*skin->sharedMesh)) * restScale.x * restScale.y * restScale.z;
    engine.Step();
    // Caught in the middle of a squash: the fragments still show the rest pose.
    body->SetLocalScale(Vector3(restScale.x, restScale.y * 0.6f, restScale.z));
    body->SetLocalPosition(Vector3(0, 0.1f, 0));
    // The turtle is hit and destroyed with no frame in between, so the fragments must not depend
    // on it living on.
    turtle->GetComponent<TurtleEnemy>()->Hit(1000);
    Destroy(turtle);
    engine.RunFrames(3);

    GameObject* container = FindContainer(level->GetTransform());
    ASSERT_NE(container, nullptr) << "the fragments go with the turtle";
    ASSERT_GE(container->GetTransform()->ChildCount(), 2);
    double volume = 0;
    for (Transform* fragment : container->GetTransform()->Children()) {
        // With a scale of 1 the mesh itself carries the full size, so the volumes can be added
        // below without correction.
        EXPECT_TRUE(Vec::Approximately(fragment->LocalScale(), Vector3(1), 1e-5f));
        auto* filter = fragment->GetGameObject()->GetComponent<MeshFilter>();
        volume += slicetest::Volume(slicetest::TrianglesOf(*filter->mesh));
        EXPECT_EQ(fragment->GetGameObject()->GetComponent<MeshRenderer>()->SharedMaterial(), material);
    }
    // Cutting the squashed pose would give only 0.6 of this volume, far outside the tolerance.
    EXPECT_NEAR(volume, restVolume, restVolume * 1e-4);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(GameMeshTest, FragmentsOfAShippedLevelComeToRestOnItsFloor) {
    auto settings = std::make_unique<GameSettings>();
    // Longer than the 4 seconds simulated below, so the fragments are still there when they are
    // measured.
    settings->meshDisappearenceDelay = 30;
    settings->explodeForce = 200;  // a gentle push: every piece lands inside the walls
    GameSettings::SetInstanceForTests(std::move(settings));
    LevelData data;
    ASSERT_TRUE(LoadContentLevel("01.json", data));
    GameObject* root = Instantiate(TemplateRef(RegisterLevelTemplate(data)), level->GetTransform());
    ASSERT_NE(root, nullptr);
    engine.Step();
    CubeObject* cube = root->GetComponentInChildren<CubeObject>();
    ASSERT_NE(cube, nullptr);
    const Vector3 at = cube->GetTransform()->Position();
    cube->Hit(cube->health);
    // In a built level the cube hangs somewhere below the root, so the search starts at the cube's
    // own parent.
    GameObject* container = FindContainer(cube->GetTransform()->Parent());
    ASSERT_NE(container, nullptr);
    // Held as Ref and not as plain pointers, so that the check after the simulation can tell
    // whether a fragment still exists.
    std::vector<Ref<GameObject>> fragments;
    for (Transform* f : container->GetTransform()->Children()) fragments.emplace_back(f->GetGameObject());
    engine.RunSeconds(4);

    // The floor's top: where the smallest block standing at the cannon's height meets the ground.
    const float floorTop = data.cannonSpawn.y - GameplayLooks::Instance()->Block(CubeType::Small).size * 0.5f;
    ASSERT_GE(fragments.size(), 2u);
    for (const Ref<GameObject>& f : fragments) {
        ASSERT_TRUE(f);
        // Starts above any real height. The vertices are taken to world space because a tumbled
        // piece may rest on any corner, and its pivot says nothing about where it touches.
        float lowest = 1e9f;
        for (const Vector3& v : f->GetComponent<MeshFilter>()->mesh->vertices)
            lowest = std::min(lowest, f->GetTransform()->TransformPoint(v).y);
        EXPECT_NEAR(lowest, floorTop, 0.03f)
            << "fell from " << at.x << "," << at.y << "," << at.z << " to " << f->GetTransform()->Position().x << ","
            << f->GetTransform()->Position().y << "," << f->GetTransform()->Position().z;
        // Height alone would also pass a piece caught while moving through the floor's level, so
        // it must be nearly still too.
        EXPECT_LT(Vec::Magnitude(f->GetComponent<Rigidbody>()->Velocity()), 0.2f);
    }
    // Only fragments meet the floor.
    const int floor = Layers::NameToLayer("Floor");
    ASSERT_GE(floor, 0);
    // The list includes the floor's own layer, and each name is printed on failure to show which
    // pair is wrong.
    for (const char* other : {"Default", "Ball", "Block", "Turtle", "Wall", "Pickup", "Zone", "Arena", "Floor"})
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(floor, Layers::NameToLayer(other))) << other;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(floor, Layers::NameToLayer("Fx")));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
