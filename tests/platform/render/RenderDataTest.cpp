/*
 * Checks the data that rendering starts from, on the CPU alone: generated meshes, skinned baking,
 * trail points, and the bounds of labels and sprites. The expected values come from simple
 * placements and can be worked out by hand. The tests that use components create an Engine first
 * and act on its scene; only the trail test steps it, because trail points come and go with time.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"

namespace {

TEST(MeshBuilderTest, ClosedShapesFaceOutwardWithConsistentNormals) {
    // size is the full extent. For the torus, ring radius 1 plus tube radius 0.25 gives 2 * 1.25 =
    // 2.5 across and 2 * 0.25 = 0.5 high; the capsule's 3 includes its caps.
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vector3 size;
    } cases[] = {
        {"box", MeshBuilder::Box({2, 1, 3}), {2, 1, 3}},
        {"sphere", MeshBuilder::Sphere(0.5f), {1, 1, 1}},
        {"cylinder", MeshBuilder::Cylinder(0.5f, 2), {1, 2, 1}},
        {"capsule", MeshBuilder::Capsule(0.5f, 3), {1, 3, 1}},
        {"torus", MeshBuilder::Torus(1, 0.25f), {2.5f, 0.5f, 2.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        ASSERT_EQ(m.vertices.size(), m.normals.size());
        ASSERT_EQ(m.vertices.size(), m.uv.size());
        ASSERT_GT(m.TriangleCount(), 0);
        EXPECT_TRUE(Vec::Approximately(m.GetBounds().Size(), c.size, 1e-3f));
        EXPECT_TRUE(Vec::Approximately(m.GetBounds().center, Vector3(0), 1e-3f));
        // Every triangle's front (as RecalculateNormals reads it) agrees with its normals.
        const auto& tris = m.GetTriangles(0);
        int wrong = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vector3 a = m.vertices[tris[i]], b = m.vertices[tris[i + 1]], cc = m.vertices[tris[i + 2]];
            Vector3 face = glm::cross(b - a, cc - a);
            // The sum stands for the triangle's mean normal. Counting a dot product of zero as
            // wrong also catches triangles without area, whose cross product is zero.
            Vector3 n = m.normals[tris[i]] + m.normals[tris[i + 1]] + m.normals[tris[i + 2]];
            if (glm::dot(face, n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        for (const Vector3& n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-3f);
    }
    // A box's normals point away from its centre.
    const Mesh& box = *cases[0].mesh;
    // The box is centred on the origin, so each vertex position is itself an outward direction.
    for (size_t i = 0; i < box.vertices.size(); ++i) EXPECT_GT(glm::dot(box.vertices[i], box.normals[i]), 0);
}

TEST(SkinnedMeshTest, BakeFollowsTheBonesAndKeepsTheRestPoseWithout) {
    Engine engine;
    GameObject* root = GameObject::Create("Turtle");
    GameObject* bone0 = GameObject::Create("Body", root->GetTransform());
    GameObject* bone1 = GameObject::Create("Head", root->GetTransform());
    bone1->GetTransform()->SetLocalPosition({0, 0, 1});
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {0, 0, 1}, {0, 0, 0.5f}};
    mesh->normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh->SetTriangles({0, 1, 2}, 0);
    BoneWeight w0, w1, half;
    // w0 sets only a weight and relies on bone index 0 being the default.
    w0.weight[0] = 1;
    w1.boneIndex[0] = 1;
    w1.weight[0] = 1;
    half.boneIndex[0] = 0;
    half.boneIndex[1] = 1;
    half.weight[0] = half.weight[1] = 0.5f;
    mesh->boneWeights = {w0, w1, half};
    // Bind poses: the inverse of each bone's rest placement relative to the mesh.
    mesh->bindposes = {Matrix4(1.0f), glm::inverse(bone1->GetTransform()->LocalToWorldMatrix())};
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh;
    Mesh baked;
    skin->BakeMesh(baked);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Vec::Approximately(baked.vertices[i], mesh->vertices[i], 1e-5f));
    skin->bones = {Ref<Transform>(bone0->GetTransform()), Ref<Transform>(bone1->GetTransform())};
    skin->BakeMesh(baked);
    EXPECT_TRUE(Vec::Approximately(baked.vertices[1], {0, 0, 1}, 1e-5f));  // rest pose
    // Vertex 1: its bind pose takes (0, 0, 1) to the head's origin, which now lies at (0, 2, 1).
    // Vertex 2 is weighted half to each bone: half of (0, 0, 0.5) plus half of (0, 2, 0.5) is (0,
    // 1, 0.5).
    bone1->GetTransform()->SetLocalPosition({0, 2, 1});                    // lift the head
    skin->BakeMesh(baked);
    EXPECT_TRUE(Vec::Approximately(baked.vertices[0], {0, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vec::Approximately(baked.vertices[1], {0, 2, 1}, 1e-5f));
    EXPECT_TRUE(Vec::Approximately(baked.vertices[2], {0, 1, 0.5f}, 1e-5f));
    EXPECT_EQ(baked.GetTriangles(0), mesh->GetTriangles(0));
    // A bone destroyed: its vertices keep the rest pose instead of collapsing.
    engine.GetScene().DestroyImmediate(bone1);
    skin->BakeMesh(baked);
    EXPECT_TRUE(Vec::Approximately(baked.vertices[1], {0, 0, 1}, 1e-5f));
}

TEST(TrailRendererTest, KeepsPointsForItsTimeAndSpacing) {
    Engine engine;
    GameObject* ball = GameObject::Create("Ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // Each move of 0.2 exceeds the 0.1 spacing, so each frame adds a point; the ball ends at z =
    // 30 * 0.2 = 6.
    for (int i = 0; i < 30; ++i) {
        ball->GetTransform()->Translate({0, 0, 0.2f});
        engine.Step();
    }
    // 0.5 s at 60 frames a second: about 30 points would be too many; only the last 0.5 s stay.
    EXPECT_NEAR(trail->PositionCount(), 31, 1);
    engine.RunSeconds(0.2);  // at rest: no new points (closer than the spacing)
    // 0.2 s is 12 frames, so about 12 of the old points have aged out.
    int resting = trail->PositionCount();
    EXPECT_LT(resting, 31);
    EXPECT_NEAR(trail->Points().back().position.z, 6, 1e-4f);
    engine.RunSeconds(0.5);
    EXPECT_LE(trail->PositionCount(), 1);  // the head alone: nothing to draw
    EXPECT_FLOAT_EQ(trail->WidthAt(0), trail->startWidth);
    EXPECT_FLOAT_EQ(trail->ColorAt(trail->time).a, 0);
    // Reused from a pool: no streak from where it was.
    trail->AddPosition({0, 0, 0});
    ball->SetActive(false);
    ball->SetActive(true);
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST(LabelAndSpriteTest, BoundsFollowTextSizeAnchorAndWidth) {
    Engine engine;
    GameObject* label = GameObject::Create("Health");
    label->GetTransform()->SetPosition({1, 2, 3});
    auto* text = label->AddComponent<TextMesh>();
    // The version shows when a layout made from the text is stale: it has to change with the text
    // and stay put otherwise.
    uint32_t v = text->Version();
    text->SetText("12");
    EXPECT_NE(text->Version(), v);
    v = text->Version();
    text->SetText("12");
    EXPECT_EQ(text->Version(), v);  // unchanged text: nothing to lay out again
    text->fontSize = 1;
    Bounds b = text->WorldBounds();
    EXPECT_NEAR(b.Size().x, 1.2f, 1e-4f);
    EXPECT_TRUE(Vec::Approximately(b.center, {1, 2, 3}, 1e-4f));
    // With this anchor the position becomes the box's minimum corner, hence (1, 2).
    text->anchor = TextAnchor::LowerLeft;
    b = text->WorldBounds();
    EXPECT_NEAR(b.Min().x, 1, 1e-4f);
    EXPECT_NEAR(b.Min().y, 2, 1e-4f);
    text->SetOpacity(2);
    EXPECT_FLOAT_EQ(text->Opacity(), 1);
    text->SetText("x5\nx10");
    EXPECT_EQ(text->LineCount(), 2);

    GameObject* bar = GameObject::Create("Bar");
    auto* sprite = bar->AddComponent<SpriteRenderer>();
    sprite->size = {2, 0.2f};
    sprite->pivot = {0, 0.5f};  // shrinks toward its left end
    sprite->SetWidth(0.5f);
    b = sprite->WorldBounds();
    EXPECT_NEAR(b.Min().x, 0, 1e-5f);
    EXPECT_NEAR(b.Max().x, 0.5f, 1e-5f);
    // Below zero the width is held at 0 rather than mirroring the sprite.
    sprite->SetWidth(-1);
    EXPECT_FLOAT_EQ(sprite->Width(), 0);
}

}  // namespace
