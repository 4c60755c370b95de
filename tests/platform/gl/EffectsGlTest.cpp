// Effects drawn by the GL backend: 3D labels, sprites, particles and trails land in one or two
// effect batches, facing the camera.
#include "GlFixture.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"

class EffectsGlTest : public GlFixture {};

TEST_F(EffectsGlTest, LabelsSpritesParticlesAndTrailsShareFewDraws) {
    Open(240, 360);
    ParticleModule particles(engine);
    // From 5 up and 7 back, a 35 degree downward tilt meets the ground at 5 / tan 35 = 7.1 ahead,
    // close to the origin where the objects stand.
    Camera* cam = AddCamera({0, 5, -7}, {35, 0, 0});
    cam->backgroundColor = Color(0.1f, 0.1f, 0.15f, 1);
    AddMesh("Floor", TestCube(), Color(0.4f, 0.45f, 0.55f), {0, -0.5f, 2}, {8, 1, 10});

    GameObject* labelObject = GameObject::Create("Label");
    labelObject->GetTransform()->SetPosition({-1, 1.5f, 0});
    auto* label = labelObject->AddComponent<TextMesh>();
    label->SetText("12");
    label->fontSize = 1.2f;
    label->fontStyle = 1;
    label->faceCamera = true;
    label->color = Color(1, 1, 1, 1);

    GameObject* spriteObject = GameObject::Create("Sprite");
    spriteObject->GetTransform()->SetPosition({1.5f, 1.5f, 0});
    auto* sprite = spriteObject->AddComponent<SpriteRenderer>();
    sprite->size = {1.2f, 0.25f};
    sprite->faceCamera = true;
    sprite->color = Color(1, 0.3f, 0.3f, 1);

    GameObject* sparks = GameObject::Create("Sparks");
    sparks->GetTransform()->SetPosition({0, 0.5f, 1});
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->startSpeed = ParticleRange(1, 3);
    ps->startSize = ParticleRange(0.2f, 0.35f);
    ps->startColor = Color(1, 0.7f, 0.2f, 1);
    ps->additive = true;
    ps->shape = ParticleShape::Sphere;
    // At 60 a second, the 20 frames run below must leave more than five particles alive.
    ps->rateOverTime = 60;

    GameObject* ball = GameObject::Create("Ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->startWidth = 0.3f;
    trail->startColor = Color(0.6f, 0.9f, 1, 1);
    // The trail needs a path built up over frames, so the ball moves a step before each one, from
    // x = -2.5 to 1.3. The same frames give the sparks time to appear.
    for (int i = 0; i < 20; ++i) {
        ball->GetTransform()->SetPosition({-2.5f + i * 0.2f, 0.4f, 3 + std::sin(i * 0.4f)});
        engine.RunFrames(1);
    }
    Bitmap img;
    ASSERT_TRUE(render->ReadPixels(img));
    img.WritePng("/tmp/rt/effects.png");
    const RenderFrame& frame = render->LastFrame();
    // One camera gives one pass; passes[0] below relies on it.
    ASSERT_EQ(frame.passes.size(), 1u);
    const CameraPass& pass = frame.passes[0];
    // Alpha-blended labels, sprite and trail, additive sparks: at most a few batches.
    EXPECT_GE(pass.fxEnd - pass.fxBegin, 2u);
    EXPECT_LE(pass.fxEnd - pass.fxBegin, 5u);
    EXPECT_GT(ps->ParticleCount(), 5);
    // The label's centre reads white where the camera sees its origin.
    Vector3 s = cam->WorldToScreenPoint(labelObject->GetTransform()->Position());
    // The centre of "12" may fall in the gap between the digits, so the brightest green value in a
    // 25 by 13 pixel window is taken instead of a single pixel.
    int brightest = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            // Screen y grows upward while image rows run downward: with a height of 360, screen y
            // 200 is row 159. Pixels beyond the edges are left out by the test that follows.
            int x = int(s.x) + dx, y = img.height - 1 - (int(s.y) + dy);
            if (x >= 0 && y >= 0 && x < img.width && y < img.height)
                brightest = std::max(brightest, int(img.At(x, y)[1]));
        }
    EXPECT_GT(brightest, 220);
}

namespace {
// Three screen-filling quads, far to near: alpha red, additive green, alpha blue.
struct LayeredQuads : FxSource {
    void WriteFx(const CameraPass& pass, FxWriter& out) override {
        (void)pass;
        const Color colors[3] = {Color(1, 0, 0, 0.5f), Color(0, 1, 0, 0.5f), Color(0, 0, 1, 0.5f)};
        const FxBlend blends[3] = {FxBlend::Alpha, FxBlend::Additive, FxBlend::Alpha};
        for (int i = 0; i < 3; ++i) {
            // Depths 6, 5 and 4 in front of a camera at the origin looking along z, written far to
            // near. The order matters, since each quad blends with what is already there.
            const float z = 6.0f - i;
            const Vector3 corners[4] = {{-20, -20, z}, {20, -20, z}, {20, 20, z}, {-20, 20, z}};
            out.Quad(corners, colors[i], FxMode::Textured, nullptr, blends[i]);
        }
    }
};
}  // namespace

TEST_F(EffectsGlTest, AlphaAndAdditiveQuadsShareOneDrawInTheirOrder) {
    Open(64, 64);
    // A flat background is needed: the colour sums below start from 0.2 in each channel.
    RenderSettings::Current().backgroundGradient = false;
    Camera* cam = AddCamera({0, 0, 0}, {0, 0, 0});
    cam->backgroundColor = Color(0.2f, 0.2f, 0.2f, 1);
    LayeredQuads quads;
    // The source is registered by pointer and lives on this test's stack, so it has to be removed
    // before the test returns.
    FrameBuilder::AddFxSource(&quads);
    engine.RunFrames(1);
    FrameBuilder::RemoveFxSource(&quads);
    const CameraPass& pass = render->LastFrame().passes[0];
    // The blend kind changes twice across the three quads, so a batch for each change would make
    // three.
    EXPECT_EQ(pass.fxEnd - pass.fxBegin, 1u);
    Bitmap img;
    ASSERT_TRUE(render->ReadPixels(img));
    // Over 0.2 grey: red over it (0.6, 0.1, 0.1), green added (0.6, 0.6, 0.1), blue over that.
    const uint8_t* p = img.At(32, 32);
    // Half-covering blue gives 0.6 * 0.5 = 0.30 in red and green, and 0.1 * 0.5 + 0.5 = 0.55 in
    // blue. Were the additive quad drawn last, green would read 0.55, so these values prove the
    // order as well as the blending.
    EXPECT_NEAR(p[0], 0.30 * 255, 2);
    EXPECT_NEAR(p[1], 0.30 * 255, 2);
    EXPECT_NEAR(p[2], 0.55 * 255, 2);
}
