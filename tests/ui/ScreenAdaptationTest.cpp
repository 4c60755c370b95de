// Safe area, canvas scale mode, the camera's field of view, and the UI-hiding helper.
#include "ui/ScreenAdaptation.h"
#include "UiTestSupport.h"

namespace {
// Each test gets a fresh engine, so objects made by one test don't reach the next. The tests set
// the screen size themselves before they build anything that depends on it.
class AdaptationTest : public ::testing::Test {
protected:
    Engine engine;
    MemoryLogSink log;
};
}  // namespace

TEST_F(AdaptationTest, SafeAreaSetsThePanelAnchors) {
    struct Case {
        bool x, y;
        Vector2 min, max;
    };
    // The safe area covers y from 100 to 100 + 1700 = 1800 on a screen 2000 high, which gives
    // anchors 100 / 2000 = 0.05 and 1800 / 2000 = 0.9. It spans the full width, so the x anchors
    // are 0 and 1 whether ConformX is set or not.
    const Case cases[] = {
        {true, true, {0, 0.05f}, {1, 0.9f}},
        {false, false, {0, 0}, {1, 1}},
        {false, true, {0, 0.05f}, {1, 0.9f}},
    };
    Screen::SetSize(1000, 2000);
    Screen::SetSafeArea(Rect(0, 100, 1000, 1700));
    for (const Case& c : cases) {
        GameObject* go = UiKit::Node("SafeArea", nullptr);
        RectTransform* rt = go->GetComponent<RectTransform>();
        UiSafeArea* area = go->AddComponent<UiSafeArea>();
        area->ConformX = c.x;
        area->ConformY = c.y;
        area->ApplySafeArea(Screen::SafeArea());
        EXPECT_NEAR(rt->AnchorMin().x, c.min.x, 1e-6f);
        EXPECT_NEAR(rt->AnchorMin().y, c.min.y, 1e-6f);
        EXPECT_NEAR(rt->AnchorMax().x, c.max.x, 1e-6f);
        EXPECT_NEAR(rt->AnchorMax().y, c.max.y, 1e-6f);
    }
    // A screen of no size: no NaN, the panel fills its parent.
    Screen::SetSize(0, 0);
    GameObject* go = UiKit::Node("SafeArea", nullptr);
    go->AddComponent<UiSafeArea>();
    RectTransform* rt = go->GetComponent<RectTransform>();
    EXPECT_EQ(rt->AnchorMin(), Vector2(0, 0));
    EXPECT_EQ(rt->AnchorMax(), Vector2(1, 1));
}

TEST_F(AdaptationTest, CanvasScaleModePicksExpandOrShrinkByAspect) {
    struct Case {
        int w, h;
        CanvasScaler::ScreenMatchMode mode;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // The reference aspect is 1080 / 1920 = 0.5625. A narrower screen (1080 / 2340 = 0.46) expects
    // Expand and a wider one (1536 / 2048 = 0.75) expects Shrink. An equal aspect and a screen of
    // no size both expect the mode the scaler started with.
    const Case cases[] = {{1080, 2340, M::Expand},
                          {1536, 2048, M::Shrink},
                          {1080, 1920, M::MatchWidthOrHeight},
                          {0, 0, M::MatchWidthOrHeight}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        // The canvasScaler reference is assigned only after AddComponent returns, so the component
        // is created inside a build and finds its fields filled in when the build ends. The mode
        // is checked right after EndBuild, with no frame run.
        engine.GetScene().BeginBuild();
        GameObject* go = GameObject::Create("Canvas");
        CanvasScaler* scaler = go->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->screenMatchMode = M::MatchWidthOrHeight;
        go->AddComponent<CanvasScaleMode>()->canvasScaler = Ref<CanvasScaler>(scaler);
        engine.GetScene().EndBuild();
        EXPECT_EQ(scaler->screenMatchMode, c.mode) << c.w << "x" << c.h;
    }
}

TEST_F(AdaptationTest, FieldOfViewKeepsTheReferenceWidthInView) {
    // The first argument is a horizontal angle and the second is width / height. At aspect 1 both
    // angles agree; for 60 degrees at 0.5625, tan(30°) / 0.5625 = 1.026, whose arctangent doubled
    // is about 91.49.
    EXPECT_NEAR(CameraFOVUdapter::CalcVerticalFov(90, 1), 90, 1e-3f);
    EXPECT_NEAR(CameraFOVUdapter::CalcVerticalFov(60, 0.5625f), 91.4928f, 1e-2f);
    struct Case {
        int w, h;
        float expected;
    };
    // V = 60 with a reference of (dx, dy) = (1920, 1080): tan(V'/2) = tan(30°) × (1080 / 1920) / aspect,
    // so a 1080×1920 screen (aspect dy / dx) keeps 60.
    const Case cases[] = {{1080, 1920, 60}, {1080, 2340, 70.3f}, {1536, 2048, 46.8f}, {0, 0, 60}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        GameObject* go = GameObject::Create("Camera");
        Camera* cam = go->AddComponent<Camera>();
        cam->fieldOfView = 60;
        CameraFOVUdapter* a = go->AddComponent<CameraFOVUdapter>();
        a->camera = Ref<Camera>(cam);
        a->defaultResolution = {1920, 1080};
        // One frame is enough for the component to write the camera's field of view.
        engine.Step();
        float aspect = c.h > 0 ? float(c.w) / float(c.h) : 1;
        // The result is checked twice: closely against the formula and loosely against the rounded
        // table. For 1536x2048 the formula gives tan(V'/2) = 0.577 × 0.5625 / 0.75 = 0.433, so V'
        // is about 46.8. A screen without width keeps the 60 set above.
        float expected =
            c.w > 0 ? 2 * std::atan(std::tan(30 * Mathf::Deg2Rad) * (1080.0f / 1920) / aspect) * Mathf::Rad2Deg : 60;
        EXPECT_NEAR(cam->fieldOfView, expected, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(cam->fieldOfView, c.expected, 0.1f);
    }
}

TEST_F(ScreenFixture, UAHelperHidesTheChosenScreensAndShowsThemAgain) {
    GameObject* helperObject = UiKit::Node("UAHelper", nullptr);
    GameObject* buttonObject = UiKit::Node("Toggle", helperObject->GetTransform());
    Button* button = buttonObject->AddComponent<Button>();
    // The object is inactive while the helper is added, so the button and the screen list are in
    // place before the helper is first enabled.
    helperObject->SetActive(false);
    UAHelper* helper = helperObject->AddComponent<UAHelper>();
    helper->enableButton = Ref<Button>(button);
    helper->disabledScreens = {UiScreenType::GameScreen};
    helperObject->SetActive(true);
    // The opacity of the group the helper added (the last one on the screen's object).
    auto alphaOf = [&](UiScreenType t) {
        // A result of -1 means that the screen is not live or has no group, which keeps that case
        // apart from a hidden screen at 0.
        BaseScreen* s = Live(t);
        std::vector<CanvasGroup*> groups;
        if (s) s->GetGameObject()->GetComponents<CanvasGroup>(groups);
        return groups.empty() ? -1.0f : groups.back()->alpha;
    };
    Show(UiScreenType::GameScreen, SceneShowType::Single);
    engine.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(alphaOf(UiScreenType::GameScreen), 1);
    button->Press();
    EXPECT_FLOAT_EQ(alphaOf(UiScreenType::GameScreen), 0);
    // Opened between two presses: it opens invisible.
    Show(UiScreenType::GameScreen, SceneShowType::Single);
    EXPECT_FLOAT_EQ(alphaOf(UiScreenType::GameScreen), 0);
    // Disabled and enabled again: one press still counts once.
    helperObject->SetActive(false);
    helperObject->SetActive(true);
    // This is the second press in all, so it must turn the UI back on. If enabling the object
    // again had added a second listener, the press would toggle twice and leave the screen hidden.
    button->Press();
    EXPECT_TRUE(helper->isUIEnabled);
    EXPECT_FLOAT_EQ(alphaOf(UiScreenType::GameScreen), 1);
}
