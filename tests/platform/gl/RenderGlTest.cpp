// The GL backend offscreen: the fixed reference scene, agreement with the camera's conversions,
// offscreen targets shown by the UI, and the counters.
#include <GLES3/gl3.h>

#include <cstdlib>

#include "GlFixture.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"

namespace {
const char* kReference = "tests/data/render/fixed_scene.png";

class FixedOverlay : public Draw2DSource {
public:
    const RenderTarget* preview = nullptr;
    void CollectDraw2D(DrawList2D& out) override {
        Draw2DCommand bar;
        bar.shape = Draw2DShape::RoundedRect;
        bar.origin = {16, 320};
        bar.axisX = {224, 0};
        bar.axisY = {0, 48};
        bar.cornerRadius = 24;
        bar.color = Color(1, 0.78f, 0.2f, 1);
        out.commands.push_back(bar);
        Draw2DCommand label = bar;
        label.shape = Draw2DShape::Text;
        label.fontSize = 28;
        label.bold = true;
        label.color = Color(0.25f, 0.12f, 0.3f, 1);
        out.SetText(label, "Level 7");
        out.commands.push_back(label);
        Draw2DCommand ring;
        ring.shape = Draw2DShape::Circle;
        ring.origin = {16, 16};
        ring.axisX = {48, 0};
        ring.axisY = {0, 48};
        ring.outlineWidth = 5;
        out.commands.push_back(ring);
        Draw2DCommand pie = ring;
        pie.origin = {80, 16};
        pie.outlineWidth = 0;
        pie.fill = Draw2DFill::Radial360;
        pie.fillAmount = 0.65f;
        pie.color = Color(0.3f, 0.9f, 0.5f, 1);
        out.commands.push_back(pie);
        Draw2DCommand clipped = bar;  // half of it is cut away by its clip rectangle
        clipped.origin = {150, 16};
        clipped.axisX = {90, 0};
        clipped.cornerRadius = 12;
        clipped.color = Color(0.3f, 0.5f, 1, 0.9f);
        clipped.clip = true;
        clipped.clipRect = Rect(150, 16, 45, 48);
        out.commands.push_back(clipped);
    }
};
}  // namespace

class RenderGlTest : public GlFixture {
protected:
    // What the window holds, read back top row first and opaque.
    static Bitmap WindowPixels(int width, int height) {
        Bitmap shown;
        shown.width = width;
        shown.height = height;
        shown.pixels.resize(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shown.pixels.data());
        shown.FlipRows();
        for (size_t i = 3; i < shown.pixels.size(); i += 4) shown.pixels[i] = 255;
        return shown;
    }
    void BuildFixedScene() {
        Camera* cam = AddCamera({0, 7, -7}, {42, 0, 0}, 55);
        cam->backgroundColor = Color(0.12f, 0.15f, 0.24f, 1);
        MeshPtr cube = TestCube();
        AddMesh("Floor", cube, Color(0.42f, 0.5f, 0.62f), {0, -0.25f, 2}, {7, 0.5f, 10});
        AddMesh("Red", cube, Color(0.95f, 0.35f, 0.3f), {-1.5f, 0.5f, 1});
        AddMesh("Green", cube, Color(0.4f, 0.85f, 0.45f), {1.2f, 0.75f, 2.5f}, Vector3(1.5f));
        AddMesh("Floating", cube, Color(1, 0.8f, 0.3f), {0.2f, 1.8f, -0.5f}, Vector3(0.6f));
        GameObject* glass = AddMesh("Glass", cube, Color(0.5f, 0.8f, 1, 0.45f), {-0.3f, 0.6f, -1.6f}, Vector3(1.2f));
        glass->GetComponent<MeshRenderer>()->SharedMaterial()->renderQueue = 3000;
    }
};

// One fixed render path: this scene, this size, 4x multisampling, Mesa's llvmpipe.
TEST_F(RenderGlTest, FixedSceneMatchesTheStoredPicture) {
    Open(256, 384);
    BuildFixedScene();
    FixedOverlay overlay;
    Draw2D::AddSource(&overlay);
    engine.RunFrames(1);
    Draw2D::RemoveSource(&overlay);
    Bitmap picture;
    ASSERT_TRUE(render->ReadPixels(picture));
    ASSERT_EQ(picture.width, 256);
    ASSERT_EQ(picture.height, 384);

    if (const char* update = std::getenv("RICOCHET_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(picture.WritePng(kReference));
    }
    Bitmap reference;
    if (!Bitmap::ReadPng(kReference, reference)) {
        picture.WritePng("fixed_scene.actual.png");
        FAIL() << "no stored picture at " << kReference << " (run with RICOCHET_UPDATE_PICTURES=1 to store one)";
    }
    ImageDifference d = CompareImages(picture, reference, 24);
    if (d.differingFraction > 0.005 || d.meanChannelDelta > 1.5) picture.WritePng("fixed_scene.actual.png");
    EXPECT_TRUE(d.sameSize);
    EXPECT_LT(d.differingFraction, 0.005) << "mean delta " << d.meanChannelDelta << ", max " << d.maxChannelDelta;
    EXPECT_LT(d.meanChannelDelta, 1.5);
}

// What reaches the window is the picture itself, with or without multisampling (and a
// software rasteriser's cap on it).
TEST_F(RenderGlTest, PresentCopiesThePictureToTheWindow) {
    Open(256, 384, false, true);
    BuildFixedScene();
    FixedOverlay overlay;
    Draw2D::AddSource(&overlay);
    for (int samples : {4, 1}) {
        SCOPED_TRACE(samples);
        RenderSettings::Current().msaaSamples = samples;
        engine.RunFrames(1);
        Bitmap picture;
        ASSERT_TRUE(render->ReadPixels(picture));
        ImageDifference d = CompareImages(WindowPixels(256, 384), picture, 2);
        EXPECT_TRUE(d.sameSize);
        EXPECT_EQ(d.maxChannelDelta, 0) << "differing " << d.differingFraction;
    }
    backend->LimitSamples(1);
    RenderSettings::Current().msaaSamples = 4;
    engine.RunFrames(1);
    Bitmap capped;
    ASSERT_TRUE(render->ReadPixels(capped));
    RenderSettings::Current().msaaSamples = 1;
    engine.RunFrames(1);
    Bitmap single;
    ASSERT_TRUE(render->ReadPixels(single));
    EXPECT_EQ(CompareImages(capped, single, 0).maxChannelDelta, 0);
    Draw2D::RemoveSource(&overlay);
}

// With one sample per pixel the frame can go straight into the window: the same picture as
// through the screen target, in the window and read back; multisampling goes back to the target
// and its copy reaches the window.
TEST_F(RenderGlTest, DrawingStraightToTheWindowKeepsThePicture) {
    Open(256, 384, false, true, true);
    EXPECT_TRUE(backend->PrepareAllPrograms());
    BuildFixedScene();
    FixedOverlay overlay;
    Draw2D::AddSource(&overlay);
    RenderSettings::Current().msaaSamples = 1;
    engine.RunFrames(1);
    Bitmap throughTarget;
    ASSERT_TRUE(render->ReadPixels(throughTarget));
    EXPECT_FALSE(backend->DrawsStraightToWindow());

    backend->DrawStraightToWindow(true);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame: nothing left of the first
        SCOPED_TRACE(frame);
        engine.RunFrames(1);
        EXPECT_TRUE(backend->DrawsStraightToWindow());
        Bitmap direct;
        ASSERT_TRUE(render->ReadPixels(direct));
        ImageDifference d = CompareImages(direct, throughTarget, 2);
        EXPECT_TRUE(d.sameSize);
        // The window's format may round a blend differently by one step.
        EXPECT_LE(d.maxChannelDelta, 1) << "differing " << d.differingFraction;
        EXPECT_LE(CompareImages(WindowPixels(256, 384), throughTarget, 0).maxChannelDelta, 1);
    }

    RenderSettings::Current().msaaSamples = 4;
    engine.RunFrames(1);
    EXPECT_FALSE(backend->DrawsStraightToWindow());
    Bitmap smoothed;
    ASSERT_TRUE(render->ReadPixels(smoothed));
    EXPECT_EQ(CompareImages(WindowPixels(256, 384), smoothed, 0).maxChannelDelta, 0);
    EXPECT_GT(CompareImages(smoothed, throughTarget, 0).maxChannelDelta, 0);
    Draw2D::RemoveSource(&overlay);
}

TEST_F(RenderGlTest, BackendCountsWhatTheFrameSays) {
    Open(128, 192);
    BuildFixedScene();
    FixedOverlay overlay;
    Draw2D::AddSource(&overlay);
    engine.RunFrames(2);
    Draw2D::RemoveSource(&overlay);
    FrameStats expected = render->LastFrame().CountStats();
    const FrameStats& drawn = render->LastStats();
    EXPECT_EQ(drawn.drawCalls, expected.drawCalls);
    EXPECT_EQ(drawn.triangles, expected.triangles);
    // Four opaque cubes share one instanced draw; glass, shadows and the 2D overlay one each.
    EXPECT_EQ(drawn.meshBatches, 2);
    EXPECT_LE(drawn.drawCalls, 5);
}

// A world point drawn as a small marker lands on the pixel the camera's conversion names.
struct ProjectionCase {
    const char* name;
    bool orthographic;
    Rect viewport;
    Vector3 point;
};

class CameraAgreementTest : public GlFixture, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraAgreementTest, MarkerLandsWhereWorldToScreenPointSays) {
    const ProjectionCase& c = GetParam();
    Open(200, 300);
    RenderSettings::Current().msaaSamples = 1;
    RenderSettings::Current().blobShadows = false;
    Camera* cam = AddCamera({1, 6, -8}, {30, -10, 0}, 50);
    cam->orthographic = c.orthographic;
    cam->orthographicSize = 4;
    cam->viewportRect = c.viewport;
    cam->backgroundColor = Color(0, 0, 0, 1);
    GameObject* marker = AddMesh("Marker", TestCube(), Color(1, 1, 1), c.point, Vector3(0.12f));
    marker->GetComponent<MeshRenderer>()->SharedMaterial()->shader = "Unlit";
    engine.RunFrames(1);
    Bitmap img;
    ASSERT_TRUE(render->ReadPixels(img));
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y)[0] > 128) {
                sx += x + 0.5;
                sy += (img.height - y) - 0.5;  // rows run top-down; screen y runs bottom-up
                ++n;
            }
    ASSERT_GT(n, 0) << "marker not drawn";
    Vector3 expected = cam->WorldToScreenPoint(c.point);
    EXPECT_NEAR(sx / n, expected.x, 1.0) << c.name;
    EXPECT_NEAR(sy / n, expected.y, 1.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraAgreementTest,
    ::testing::Values(ProjectionCase{"centre", false, Rect(0, 0, 1, 1), {1, 1, 2}},
                      ProjectionCase{"off-axis near the edge", false, Rect(0, 0, 1, 1), {-2.6f, 0, 1}},
                      ProjectionCase{"far", false, Rect(0, 0, 1, 1), {3, -1, 12}},
                      ProjectionCase{"orthographic", true, Rect(0, 0, 1, 1), {-1.5f, 2, 3}},
                      ProjectionCase{"viewport rectangle", false, Rect(0.25f, 0.5f, 0.5f, 0.5f), {0.5f, 0.5f, 2}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return "case" + std::to_string(info.index); });

// A camera renders into a multisampled offscreen target; a 2D quad shows it on screen.
TEST_F(RenderGlTest, OffscreenTargetShowsInTheUi) {
    Open(160, 160);
    auto target = std::make_shared<RenderTexture>(64, 64, 4, true);
    Camera* screenCam = AddCamera({0, 0, -10}, {0, 0, 0});
    screenCam->backgroundColor = Color(0, 0, 1, 1);
    screenCam->cullingMask = 0;  // draws nothing but its clear colour
    Camera* previewCam = AddCamera({0, 0, -3}, {0, 0, 0});
    previewCam->isMain = false;
    previewCam->targetTexture = target.get();
    previewCam->backgroundColor = Color(0, 1, 0, 1);
    GameObject* box = AddMesh("Box", TestCube(), Color(1, 0, 0), {0, 0, 0}, Vector3(1.0f));
    box->GetComponent<MeshRenderer>()->SharedMaterial()->shader = "Unlit";

    struct Preview : Draw2DSource {
        const RenderTarget* target;
        void CollectDraw2D(DrawList2D& out) override {
            Draw2DCommand q;
            q.origin = {40, 40};
            q.axisX = {80, 0};
            q.axisY = {0, 80};
            q.renderTarget = target;
            out.commands.push_back(q);
        }
    } preview;
    preview.target = target.get();
    Draw2D::AddSource(&preview);
    engine.RunFrames(1);
    Draw2D::RemoveSource(&preview);
    Bitmap img;
    ASSERT_TRUE(render->ReadPixels(img));
    auto px = [&](int x, int yUp) { return img.At(x, img.height - 1 - yUp); };
    EXPECT_GT(px(10, 10)[2], 200);  // the screen camera's blue
    EXPECT_GT(px(80, 80)[0], 200);  // the box in the middle of the preview
    EXPECT_LT(px(80, 80)[1], 60);
    EXPECT_GT(px(45, 45)[1], 200);  // the preview's green background near its corner
    EXPECT_LT(px(45, 45)[0], 60);
}
