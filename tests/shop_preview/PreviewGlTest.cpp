// Pixels of the shop preview and of the win popup's skin picture, drawn by the GL renderer in an
// offscreen context (skipped where no GL ES 3.0 context can be made).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gl/GlFixture.h"
#include "content/GameplayTemplates.h"
#include "content/UiKit.h"
#include "content/Visuals.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlRenderBackend.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "content/ShopPreviewContent.h"
#include "shop/preview/ShopScreenScene.h"
#include "shop/preview/UIShopPreview.h"
#include "shop/preview/UiCannon.h"
#include "shop/preview/UiCannonSettings.h"
#include "ui/UIProgressBar.h"

namespace {

const Color kBackground(0.1f, 0.2f, 0.9f, 1);

class PreviewGl : public GlFixture {
protected:
    void Open(int width, int height) {
        GlFixture::Open(width, height);
        if (IsSkipped() || HasFatalFailure()) return;
        // The screen shows nothing but its clear colour, under the canvas.
        GameObject* cam = GameObject::Create("ScreenCamera");
        Camera* c = cam->AddComponent<Camera>();
        c->isMain = true;
        c->cullingMask = 0;
        c->backgroundColor = kBackground;
    }
    // The pixel at x, y from the bottom-left of the screen.
    const uint8_t* Pixel(const Bitmap& image, int x, int y) const { return image.At(x, image.height - 1 - y); }
    static bool IsBackground(const uint8_t* p) { return p[0] < 40 && p[1] > 30 && p[1] < 75 && p[2] > 200; }
    void Save(const Bitmap& image, const char* name) {
        if (const char* dir = std::getenv("RICOCHET_TEST_PICTURES")) image.WritePng(std::string(dir) + "/" + name);
    }

    MemoryLogSink log;
};

TEST_F(PreviewGl, TheStageShowsInTheRawImageAndNowhereElse) {
    Open(360, 640);  // half the canvas's reference size: one canvas unit is half a pixel
    RegisterGameplayTemplates();
    RegisterVisuals();
    Templates::Register("PreviewCanvas", [](GameObject& root) {
        root.SetLayer("UI");
        UiKit::CanvasRoot(&root);
        GameObject* host =
            UiKit::Node("Preview", root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
        AddShopPreview(host);
    });
    GameObject* canvas = Instantiate("PreviewCanvas");
    UIShopPreview* preview = canvas->GetComponentInChildren<UIShopPreview>();
    preview->ShowPreview(ItemType::PlayerSkin);
    engine.RunFrames(3);
    ASSERT_NE(preview->GetShopScreenScene(), nullptr);
    ASSERT_TRUE(preview->CurrentRenderTexture());
    EXPECT_EQ(preview->CurrentRenderTexture()->Width(), 1200);
    EXPECT_EQ(preview->CurrentRenderTexture()->Height(), 800);

    Bitmap image;
    ASSERT_TRUE(render->ReadPixels(image));
    Save(image, "shop_preview_stage.png");
    // The image covers 300 x 200 pixels around the centre. The stage's clear colour is
    // transparent: around the model the screen shows through; the model and its pedestal
    // stand in the middle of the lower half.
    int covered = 0;
    for (int y = 230; y < 320; y += 4)
        for (int x = 130; x < 230; x += 4) covered += IsBackground(Pixel(image, x, y)) ? 0 : 1;
    EXPECT_GT(covered, 150);                            // of 25 x 23
    EXPECT_TRUE(IsBackground(Pixel(image, 30, 320)));   // beside the image
    EXPECT_TRUE(IsBackground(Pixel(image, 185, 560)));  // above it
    EXPECT_TRUE(IsBackground(Pixel(image, 40, 235)));   // inside it, far left of the stage
    // Nothing of the stage reaches the screen outside the image.
    for (int x = 0; x < 360; x += 6) EXPECT_TRUE(IsBackground(Pixel(image, x, 100))) << x;
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PreviewGl, TheSkinPictureFillsFromTheBottomInTheSkinsColour) {
    Open(360, 640);
    Templates::Register("SkinCanvas", [](GameObject& root) {
        root.SetLayer("UI");
        UiKit::CanvasRoot(&root);
        GameObject* skin =
            UiKit::Node("Skin", root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        for (const char* name : {"BackShape", "Shape"})
            UiKit::Stretched(name, skin->GetTransform())->AddComponent<Image>();
        // The base stands off to the side here, so that the body is seen whole.
        UiKit::Node("Base", root.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -500}, {200, 200})
            ->AddComponent<Image>();
        UiCannon::AttachTo(skin);
    });
    GameObject* canvas = Instantiate("SkinCanvas");
    UiCannon* cannon = canvas->GetComponentInChildren<UiCannon>();
    ASSERT_NE(cannon, nullptr);
    cannon->cannonBase = Ref<Image>(canvas->GetTransform()->Find("Base")->GetGameObject()->GetComponent<Image>());
    cannon->Initialize(UiCannonSettings::Get("UiCannonEmber"));
    cannon->ProgressBar()->UpdateFill(0.5f, true);
    engine.RunFrames(1);
    Bitmap image;
    ASSERT_TRUE(render->ReadPixels(image));
    Save(image, "skin_picture.png");
    // The picture spans 200 x 200 pixels centred at (180, 320): picture point (u, v) is at
    // (80 + 200u, 220 + 200v).
    auto at = [&](float u, float v) {
        return Pixel(image, 80 + static_cast<int>(200 * u), 220 + static_cast<int>(200 * v));
    };
    const uint8_t* dome = at(0.45f, 0.2f);    // the dome's lower part: filled
    const uint8_t* barrel = at(0.6f, 0.62f);  // the barrel: not yet
    EXPECT_GT(dome[0], 170);
    EXPECT_LT(dome[1], 110);
    EXPECT_LT(barrel[0], 90);
    EXPECT_LT(barrel[1], 90);
    EXPECT_LT(barrel[2], 120);
    EXPECT_FALSE(IsBackground(barrel));
    EXPECT_TRUE(IsBackground(at(0.05f, 0.95f)));  // the picture's empty corner
    // The base (200 x 200 canvas units at (0, -500): 100 x 100 pixels from (130, 20)) shows
    // its wheel in the skin's darker colour.
    const uint8_t* wheel = Pixel(image, 130 + 30, 20 + 15);
    EXPECT_GT(wheel[0], 60);
    EXPECT_LT(wheel[1], 40);
    EXPECT_LT(wheel[2], 40);
}

}  // namespace
