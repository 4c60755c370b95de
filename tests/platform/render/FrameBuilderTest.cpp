// The frame the renderer builds from the scene, headless: instancing, ordering, culling, the
// 2D batches, and the frame_stats trace.
#include <gtest/gtest.h>

#include "platform/assets/Json.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/null/NullRenderBackend.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"

namespace {
// Sets up a scene with one main camera and reads back the frame built from it. The member order
// matters: render takes references to engine and backend, so they are constructed before it and
// destroyed after it.
class FrameBuilderTest : public ::testing::Test {
protected:
    Engine engine;
    NullRenderBackend backend;
    RenderModule render{engine, backend};
    // Shared by the boxes that name no mesh of their own, which is what lets them be instanced
    // together.
    MeshPtr cube = MeshBuilder::Box();

    void SetUp() override {
        Screen::SetSize(720, 1280);
        // Both are switched off so that the draw counts hold only what a test adds.
        RenderSettings::Current().blobShadows = false;
        RenderSettings::Current().backgroundGradient = false;
        camera = AddCamera({0, 10, -10}, {45, 0, 0});
    }
    Camera* AddCamera(const Vector3& position, const Vector3& euler) {
        GameObject* go = GameObject::Create("Camera");
        go->GetTransform()->SetPositionAndRotation(position, Quat::Euler(euler));
        auto* c = go->AddComponent<Camera>();
        c->isMain = true;
        return c;
    }
    // Gives each box a material of its own, so tests can vary colour or texture singly; an alpha
    // below 1 also moves it to queue 3000, which puts it among the transparent draws. A null mesh
    // means the shared cube.
    MeshRenderer* AddBox(const Vector3& p, const Color& color, MeshPtr mesh = nullptr) {
        GameObject* go = GameObject::Create("Box");
        go->GetTransform()->SetPosition(p);
        go->AddComponent<MeshFilter>()->mesh = mesh ? mesh : cube;
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>();
        m->SetColor(color);
        if (color.a < 1) m->renderQueue = 3000;
        r->SetSharedMaterial(m);
        return r;
    }
    // Advances the engine one frame and hands back the renderer's own frame by reference, so read
    // it before stepping again.
    const RenderFrame& Frame() {
        engine.Step();
        return render.LastFrame();
    }
    Camera* camera = nullptr;
};
}  // namespace

TEST_F(FrameBuilderTest, BoxesOfOneMeshAreOneInstancedDrawWhateverTheirColours) {
    // Fifty different colours on a 10 by 5 grid: colour has to travel per instance, or the batch
    // would split.
    for (int i = 0; i < 50; ++i) AddBox({float(i % 10), 0, float(i / 10)}, Color(i / 50.0f, 0.5f, 1 - i / 50.0f));
    AddBox({0, 2, 0}, Color(1, 1, 1), MeshBuilder::Sphere());
    MeshRenderer* textured = AddBox({1, 2, 0}, Color(1, 1, 1));
    textured->GetMaterial()->SetTexture("_MainTex", std::make_shared<Texture>(4, 4));
    const RenderFrame& f = Frame();
    ASSERT_EQ(f.passes.size(), 1u);
    ASSERT_EQ(f.meshBatches.size(), 3u);  // boxes, the sphere, the textured box
    int boxInstances = 0;
    for (const MeshBatch& b : f.meshBatches)
        if (b.mesh == cube && !b.texture) boxInstances = int(b.instanceCount);
    EXPECT_EQ(boxInstances, 50);
    EXPECT_EQ(render.LastStats().drawCalls, 3);
    // The 50 plain boxes and the textured one have 12 triangles each, hence 51 * 12.
    EXPECT_EQ(render.LastStats().triangles, 51 * 12 + MeshBuilder::Sphere()->TriangleCount());
}

TEST_F(FrameBuilderTest, WorldBatchedPiecesOfOneLookAreOneDrawInWorldSpace) {
    // Fragments: each its own mesh, so instancing cannot merge them; one look, so one draw.
    for (int i = 0; i < 40; ++i) {
        MeshRenderer* r = AddBox({float(i), 1, 0}, Color(0.5f, 0.25f, 1), MeshBuilder::Box());
        r->worldBatched = true;
    }
    MeshRenderer* other = AddBox({0, 3, 0}, Color(1, 1, 1), MeshBuilder::Box());
    other->worldBatched = true;
    other->GetMaterial()->SetTexture("_MainTex", std::make_shared<Texture>(4, 4));
    backend.keepGeometry = true;
    for (int frame = 0; frame < 2; ++frame) {  // rebuilt, not appended to, every frame
        const RenderFrame& f = Frame();
        ASSERT_EQ(f.meshBatches.size(), 2u);  // the untextured pieces, the textured one
        // The order of the two batches is not assumed; the one without a texture holds the pieces.
        const MeshBatch& pieces = f.meshBatches[0].texture ? f.meshBatches[1] : f.meshBatches[0];
        EXPECT_EQ(pieces.instanceCount, 1u);
        EXPECT_EQ(pieces.trianglesPerInstance, 40 * 12);
        const Mesh& m = *pieces.mesh;
        ASSERT_EQ(m.vertices.size(), 40 * cube->vertices.size());
        ASSERT_EQ(m.colors.size(), m.vertices.size());
        // The material's colour has to end up in the vertices, because the merged mesh is a single
        // instance.
        EXPECT_NEAR(m.colors[0].g, 0.25f, 1e-6f);
        // Box 39 is centred at x = 39 and reaches half a unit to each side, so 39.5; vertices left
        // in object space would stop at 0.5.
        float maxX = -1e9f;
        for (const Vector3& v : m.vertices) maxX = std::max(maxX, v.x);
        EXPECT_NEAR(maxX, 39.5f, 1e-4f);  // the last piece, moved into place
        EXPECT_EQ(render.LastStats().triangles, 41 * 12);
    }
    // Without geometry (the null backend's default) the same batches and triangles are counted
    // and no vertex is written.
    const FrameStats withGeometry = render.LastStats();
    backend.keepGeometry = false;
    const RenderFrame& f = Frame();
    EXPECT_EQ(render.LastStats().drawCalls, withGeometry.drawCalls);
    EXPECT_EQ(render.LastStats().triangles, withGeometry.triangles);
    EXPECT_EQ(render.LastStats().instances, withGeometry.instances);
    ASSERT_EQ(f.meshBatches.size(), 2u);
    for (const MeshBatch& b : f.meshBatches) EXPECT_TRUE(b.mesh->vertices.empty());
}

TEST_F(FrameBuilderTest, TransparentObjectsDrawFarToNearAfterOpaque) {
    // Added at z 2, 8, 5 so that insertion order cannot pass for the sorted order 8, 5, 2. The
    // sphere in the middle has another mesh than the boxes, so grouping by mesh would break the
    // order.
    AddBox({0, 0, 2}, Color(1, 0, 0, 0.5f));
    AddBox({0, 0, 8}, Color(0, 1, 0, 0.5f));
    AddBox({0, 0, 5}, Color(0, 0, 1, 0.5f), MeshBuilder::Sphere());
    AddBox({0, 0, 0}, Color(1, 1, 1));
    const RenderFrame& f = Frame();
    const CameraPass& p = f.passes[0];
    ASSERT_EQ(p.opaqueEnd - p.opaqueBegin, 1u);
    ASSERT_EQ(p.transparentEnd - p.transparentBegin, 3u);
    float lastZ = 1e9f;
    for (uint32_t i = p.transparentBegin; i < p.transparentEnd; ++i) {
        // glm matrices are column-major: column 3 holds the translation, and its row 2 is z.
        float z = f.instances[f.meshBatches[i].firstInstance].model[3][2];
        EXPECT_LT(z, lastZ);
        lastZ = z;
    }
}

TEST_F(FrameBuilderTest, CullingMaskAndOffscreenTargetsDecideWhatEachCameraDraws) {
    MeshRenderer* hidden = AddBox({0, 0, 0}, Color(1, 1, 1));
    hidden->GetGameObject()->SetLayer(5);
    AddBox({2, 0, 0}, Color(1, 1, 1));
    // The main camera leaves out layer 5 and the preview below takes layer 5 alone, so each box
    // belongs to exactly one pass.
    camera->cullingMask = ~(1u << 5);
    camera->depth = -10;  // still after the offscreen camera
    RenderTexture target(128, 128);
    Camera* preview = AddCamera({0, 0, -5}, {0, 0, 0});
    preview->isMain = false;
    preview->depth = 10;
    preview->targetTexture = &target;
    preview->cullingMask = 1u << 5;
    const RenderFrame& f = Frame();
    ASSERT_EQ(f.passes.size(), 2u);
    EXPECT_EQ(f.passes[0].target, &target);
    EXPECT_EQ(f.passes[0].viewportWidth, 128);
    ASSERT_EQ(f.passes[0].opaqueEnd - f.passes[0].opaqueBegin, 1u);
    ASSERT_EQ(f.passes[1].opaqueEnd - f.passes[1].opaqueBegin, 1u);
    // Translation x tells the boxes apart: 0 is the layer 5 box, 2 the other.
    EXPECT_EQ(f.instances[f.meshBatches[f.passes[0].opaqueBegin].firstInstance].model[3][0], 0.0f);
    EXPECT_EQ(f.passes[1].target, nullptr);
    EXPECT_EQ(f.instances[f.meshBatches[f.passes[1].opaqueBegin].firstInstance].model[3][0], 2.0f);
}

TEST_F(FrameBuilderTest, BlobShadowsFallUnderSmallObjectsOnly) {
    RenderSettings::Current().blobShadows = true;
    AddBox({0, 0.5f, 0}, Color(1, 1, 1));                                                      // a block: shadow
    AddBox({0, 20, 0}, Color(1, 1, 1));                                                        // too high: none
    AddBox({0, -0.5f, 0}, Color(1, 1, 1))->GetTransform()->SetLocalScale(Vector3(20, 1, 20));  // floor: none
    const RenderFrame& f = Frame();
    const CameraPass& p = f.passes[0];
    ASSERT_EQ(p.shadowFxEnd - p.shadowFxBegin, 1u);
    // Six indices are two triangles: one quad for the single shadow.
    EXPECT_EQ(f.fxBatches[p.shadowFxBegin].indexCount, 6u);
}

namespace {
// Replays a prepared list into the renderer's. The characters of a text command live in the list
// rather than in the command, so copying the command alone would lose them; SetText stores them
// again in the receiving list.
struct ListSource : Draw2DSource {
    DrawList2D list;
    void CollectDraw2D(DrawList2D& out) override {
        for (const Draw2DCommand& c : list.commands) {
            out.commands.push_back(c);
            if (c.shape == Draw2DShape::Text) out.SetText(out.commands.back(), list.TextOf(c));
        }
    }
};
// Makes a shape 100 by 40 at the given x. The corner radius is set whatever the shape.
Draw2DCommand Shape(Draw2DShape shape, float x) {
    Draw2DCommand c;
    c.shape = shape;
    c.origin = {x, 10};
    c.axisX = {100, 0};
    c.axisY = {0, 40};
    c.cornerRadius = 12;
    return c;
}
}  // namespace

TEST_F(FrameBuilderTest, UiShapesAndTextShareOneDrawUntilATextureChanges) {
    ListSource ui;
    ui.list.commands.push_back(Shape(Draw2DShape::RoundedRect, 0));
    Draw2DCommand text = Shape(Draw2DShape::Text, 0);
    text.fontSize = 24;
    // Has to come before the push_back below, which copies the command as it stands.
    ui.list.SetText(text, "Level 3");
    ui.list.commands.push_back(text);
    Draw2DCommand clipped = Shape(Draw2DShape::Circle, 200);
    clipped.clip = true;
    clipped.clipRect = Rect(200, 10, 50, 40);
    ui.list.commands.push_back(clipped);
    Draw2DCommand invisible = Shape(Draw2DShape::Quad, 300);
    invisible.color.a = 0;
    ui.list.commands.push_back(invisible);
    auto picture = std::make_shared<Texture>(8, 8);
    Draw2DCommand image = Shape(Draw2DShape::Quad, 400);
    // A raw pointer: picture keeps the texture alive until the frame has been checked.
    image.texture = picture.get();
    ui.list.commands.push_back(image);
    ui.list.commands.push_back(Shape(Draw2DShape::RoundedRect, 500));
    Draw2D::AddSource(&ui);
    const RenderFrame& f = Frame();
    // Removed before the first ASSERT, which would return from the test and leave the address of a
    // dead local registered.
    Draw2D::RemoveSource(&ui);
    // Rect, glyphs and the clipped circle use the font atlas; the picture starts a second
    // batch, which the flat rectangle after it joins.
    ASSERT_EQ(f.batches2D.size(), 2u);
    EXPECT_EQ(f.batches2D[0].texture, &Font::Atlas());
    EXPECT_EQ(f.batches2D[1].texture, picture.get());
    EXPECT_EQ(f.batches2D[1].quadCount, 2u);
    // "Level 3" has six visible characters and the space needs no quad, so at least 2 + 6 = 8.
    EXPECT_GE(f.batches2D[0].quadCount, 2u + 6u);  // the rect, the circle and one quad per glyph
}

TEST_F(FrameBuilderTest, FrameStatsReachTheTraceEverySecond) {
    MemoryTraceSink trace;
    AddBox({0, 0, 0}, Color(1, 1, 1));
    AddBox({1, 0, 0}, Color(1, 1, 1));
    // 2.5 s covers two whole report intervals of one second; the last half second yields no event.
    engine.RunSeconds(2.5);
    int events = 0;
    for (const std::string& line : trace.lines) {
        Json j;
        // Other events are passed over. The defaults given to value() below cannot satisfy the
        // checks, so a missing field fails.
        if (!ParseJson(line, j) || j.value("ev", "") != "frame_stats") continue;
        ++events;
        EXPECT_EQ(j.value("backend", ""), "null");
        EXPECT_EQ(j.value("draw_calls", -1), 1);
        EXPECT_EQ(j.value("triangles", -1), 24);
        EXPECT_GE(j.value("frames", 0), 59);
    }
    EXPECT_EQ(events, 2);
}

TEST_F(FrameBuilderTest, ReportFramesOnlyBuildsTheFramesThatReachTheTrace) {
    MemoryTraceSink trace;
    render.reportFramesOnly = true;
    AddBox({0, 0, 0}, Color(1, 1, 1));
    engine.RunSeconds(1.0);
    EXPECT_EQ(render.LastStats().drawCalls, 1);
    // Frames between reports are counted but not built: a new mesh shows at the next report.
    AddBox({1, 0, 0}, Color(1, 1, 1), MeshBuilder::Sphere());
    // Ten frames are about 0.17 s, too short to reach the next report, so the stats still describe
    // the first one.
    engine.RunFrames(10);
    EXPECT_EQ(render.LastStats().drawCalls, 1);
    engine.RunSeconds(1.0);
    EXPECT_EQ(render.LastStats().drawCalls, 2);
    std::vector<Json> events;
    for (const std::string& line : trace.lines) {
        Json j;
        if (ParseJson(line, j) && j.value("ev", "") == "frame_stats") events.push_back(j);
    }
    ASSERT_EQ(events.size(), 2u);
    // First report: one box, 12 triangles in 1 draw. Second: the sphere joins it, for 2 draws,
    // hence i + 1 below.
    const int triangles[] = {12, 12 + MeshBuilder::Sphere()->TriangleCount()};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].value("draw_calls", -1), static_cast<int>(i) + 1) << i;
        EXPECT_EQ(events[i].value("triangles", -1), triangles[i]) << i;
        EXPECT_EQ(events[i].value("max_draw_calls", -1), static_cast<int>(i) + 1) << i;
        // The mean covers built frames only: one built frame with 1 draw among about 60 gives 1,
        // not 1/60.
        EXPECT_DOUBLE_EQ(events[i].value("mean_draw_calls", -1.0), static_cast<double>(i) + 1) << i;
        EXPECT_GE(events[i].value("frames", 0), 59) << i;
    }
}

TEST_F(FrameBuilderTest, ReportFramesOnlyBuildsNothingWithoutATrace) {
    render.reportFramesOnly = true;
    AddBox({0, 0, 0}, Color(1, 1, 1));
    // With no trace sink alive there is no report to build for, so the stats stay at zero although
    // about 150 frames go by.
    engine.RunSeconds(2.5);
    EXPECT_EQ(render.LastStats().drawCalls, 0);
    EXPECT_GE(render.FramesRendered(), 2 * 60);  // still counted
}
