// The game's own block and turtle, built from their templates and destroyed by hits: their
// meshes are cut into closed pieces, the block's fragments are half its size and the turtle's
// slicer cuts its rest-pose mesh at full size.
#include <gtest/gtest.h>

#include "content/GameplayLooks.h"
#include "content/GameplayMeshes.h"
#include "content/GameplayTemplates.h"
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
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "SliceTestSupport.h"

namespace {

class GameMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Physics::LoadSettings());
        RegisterGameplayTemplates();
        level = GameObject::Create("Level");
    }

    GameObject* FindContainer(Transform* under) const {
        for (Transform* child : under->Children())
            if (child->GetGameObject()->Name() == "ObjectDisappearance") return child->GetGameObject();
        return nullptr;
    }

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
        const double volume = slicetest::Volume(slicetest::TrianglesOf(*c.mesh));
        ASSERT_GT(volume, 0) << c.what << " mesh is not wound outward";
        for (int seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            Random::Seed(seed);
            MeshDestroy slicer;
            std::vector<MeshDestroy::PartPtr> parts;
            parts.push_back(slicer.MakeMainPart(*c.mesh));
            slicer.CutParts(parts);
            ASSERT_LE(parts.size(), 16u);
            double total = 0;
            for (const auto& part : parts) {
                const auto triangles = slicetest::TrianglesOf(*part);
                EXPECT_EQ(slicetest::OpenEdges(triangles), 0);
                total += slicetest::Volume(triangles);
            }
            EXPECT_NEAR(total, volume, volume * 1e-4);
        }
    }
}

TEST_F(GameMeshTest, ADestroyedBlockLeavesHalfSizeFragmentsBesideIt) {
    GameObject* block = Instantiate(BlockTemplateName(CubeType::Large), level->GetTransform(), Vector3(1, 0.75f, 6),
                                    Quat::Identity);
    ASSERT_NE(block, nullptr);
    auto* cube = block->GetComponent<CubeObject>();
    ASSERT_NE(cube, nullptr);
    engine.Step();
    cube->Hit(cube->health);
    GameObject* container = FindContainer(level->GetTransform());
    ASSERT_NE(container, nullptr);
    const float size = GameplayLooks::Instance()->Block(CubeType::Large).size;
    const float destroyScale = float(GameSettings::Instance()->DestroyScale());
    ASSERT_GE(container->GetTransform()->ChildCount(), 2);
    for (Transform* fragment : container->GetTransform()->Children())
        EXPECT_TRUE(Vec::Approximately(fragment->LocalScale(), Vector3(size / destroyScale), 1e-5f));
    int slices = 0;
    for (const auto& line : trace.lines) slices += line.find("\"ev\":\"slice\"") != std::string::npos;
    EXPECT_EQ(slices, 1);
    Destroy(block);
    engine.RunFrames(2);
    EXPECT_NE(FindContainer(level->GetTransform()), nullptr) << "the fragments outlive the block";
}

TEST_F(GameMeshTest, ATurtleIsCutFromItsRestPoseAtFullSize) {
    GameObject* turtle = Instantiate(kTurtleTemplate, level->GetTransform(), Vector3(0, 0.3f, 6), Quat::Identity);
    ASSERT_NE(turtle, nullptr);
    auto* skin = turtle->GetComponentInChildren<SkinnedMeshRenderer>();
    auto* slicer = turtle->GetComponentInChildren<SkinMeshDestroy>();
    ASSERT_TRUE(skin && slicer);
    EXPECT_EQ(slicer->GetMesh(), skin->sharedMesh);
    EXPECT_EQ(slicer->GetMaterial(), slicer->material);
    engine.Step();
    turtle->GetComponent<TurtleEnemy>()->Hit(1000);
    Transform* placement = slicer->Parent();
    GameObject* container = FindContainer(placement->Parent());
    ASSERT_NE(container, nullptr);
    double volume = 0;
    for (Transform* fragment : container->GetTransform()->Children()) {
        EXPECT_TRUE(Vec::Approximately(fragment->LocalScale(), placement->LocalScale(), 1e-5f));
        auto* filter = fragment->GetGameObject()->GetComponent<MeshFilter>();
        volume += slicetest::Volume(slicetest::TrianglesOf(*filter->mesh));
        EXPECT_EQ(fragment->GetGameObject()->GetComponent<MeshRenderer>()->SharedMaterial(), slicer->material);
    }
    EXPECT_NEAR(volume, slicetest::Volume(slicetest::TrianglesOf(*skin->sharedMesh)), 1e-4);
}
