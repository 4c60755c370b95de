// The widget gallery drawn by the GL backend offscreen: every kit widget shows where its data
// puts it, at a phone size and at a wide tablet size. With RICOCHET_SHOTS=DIR the pictures
// are written there (docs/ui-gallery-*.png come from this).
#include <cstdlib>

#include "OffscreenShot.h"
#include "platform/scene/Camera.h"
#include "ui/UIProgressBar.h"
#include "ui/UiTimer.h"
#include "UiTestSupport.h"

namespace {
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const OffscreenPixels& img, float x, float yFromBottom) {
    int px = std::min(std::max(int(x), 0), img.width - 1);
    int py = std::min(std::max(img.height - 1 - int(yFromBottom), 0), img.height - 1);
    const uint8_t* p = &img.rgba[(size_t(py) * img.width + px) * 4];
    return {p[0], p[1], p[2]};
}
bool Near(Rgb a, const Color& c, int tolerance = 40) {
    return std::abs(a.r - int(c.r * 255)) <= tolerance && std::abs(a.g - int(c.g * 255)) <= tolerance &&
           std::abs(a.b - int(c.b * 255)) <= tolerance;
}

void Shoot(int width, int height) {
    Screen::SetSize(width, height);
    Engine engine;
    GameObject* root = nullptr;
    auto build = [&] {
        GameObject* camObject = GameObject::Create("Main Camera");
        Camera* cam = camObject->AddComponent<Camera>();
        cam->isMain = true;
        cam->backgroundColor = UiKit::Colors().background;
        RegisterUiTemplates();
        root = Instantiate(TemplateRef("WidgetGallery"));
        if (!root) return;
        if (auto* screen = root->GetComponent<BaseScreen>()) screen->Show();
        // What the game's screens do with these widgets: fill the bar, start the timer.
        root->GetTransform()
            ->Find("SafeArea/Progress")
            ->GetGameObject()
            ->GetComponent<UIProgressBar>()
            ->UpdateFill(0.62f, true);
        root->GetTransform()->Find("SafeArea/Window/Timer")->GetGameObject()->GetComponent<UiTimer>()->Show();
    };
    std::string png;
    if (const char* dir = std::getenv("RICOCHET_SHOTS"))
        png = std::string(dir) + "/ui-gallery-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    OffscreenPixels shot;
    std::string error;
    if (!RenderOffscreen(engine, width, height, build, 0.5, png, shot, error)) GTEST_SKIP() << error;
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(shot.width, width);

    // Find the play button's face wherever the scaler put it.
    Canvas* canvas = root->GetComponent<Canvas>();
    float s = canvas->ScaleFactor();
    Transform* face = root->GetTransform()->Find("SafeArea/Window/Play/Face");
    ASSERT_NE(face, nullptr);
    Vector3 left = face->GetGameObject()->GetComponent<RectTransform>()->WorldPoint({0.12f, 0.5f});
    EXPECT_TRUE(Near(PixelAt(shot, left.x, left.y), UiKit::Colors().primary)) << "play button face";
    // A corner shows the gallery's background; the close button is red.
    EXPECT_TRUE(Near(PixelAt(shot, 4, 4), UiKit::Colors().background, 12));
    Transform* close = root->GetTransform()->Find("SafeArea/Window/Close/Face");
    Vector3 c = close->GetGameObject()->GetComponent<RectTransform>()->WorldPoint({0.25f, 0.5f});
    EXPECT_TRUE(Near(PixelAt(shot, c.x, c.y), UiKit::Colors().danger)) << "close button";
    EXPECT_GT(s, 0);
}
}  // namespace

TEST(GalleryShot, Phone720x1280) { Shoot(720, 1280); }
TEST(GalleryShot, Tablet1536x2048) { Shoot(1536, 2048); }
