// The canvas model: rectangles, scaling, groups, layout, text fitting and the draw list.
#include <cmath>

#include "platform/render/Draw2D.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Layout.h"
#include "UiFixture.h"

namespace {
// Looks only at the origin and the two axis vectors, the six floats that place a quad; a NaN in
// the colour, the fill or the clip rectangle would still pass.
bool Finite(const Draw2DCommand& c) {
    return std::isfinite(c.origin.x) && std::isfinite(c.origin.y) && std::isfinite(c.axisX.x) &&
           std::isfinite(c.axisX.y) && std::isfinite(c.axisY.x) && std::isfinite(c.axisY.y);
}
}  // namespace

using CanvasTest = UiFixture;

// Without a scaler on the 720×1280 canvas, world corners come out directly as pixels from the
// bottom-left, so the expected rectangles can be worked out by hand. The bottom-left corner is the
// anchor point plus the position minus pivot × size.
TEST_F(CanvasTest, AnchorsPivotAndSizePlaceTheRectangle) {
    struct Case {
        Vector2 amin, amax, pivot, pos, size;
        Rect screen;  // expected, pixels from the bottom-left
    };
    // First row: the anchor is the centre (360, 640), and half of 100×50 taken off gives (310,
    // 615). Second row: the anchor (0, 1280) plus (20, -30) is the box's top-left corner, so its
    // bottom is at 1250 - 50 = 1200. Where the anchors differ, the size is added to the span
    // between them: 720 - 40 = 680 wide and 1280 - 80 = 1200 high.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
        {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 1200, 100, 50}},      // top-left corner
        {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {60, 40}, {650, 10, 60, 40}},         // bottom-right corner
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, {20, 40, 680, 1200}},  // stretched, inset
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 1180, 720, 100}},       // a top bar
    };
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Node", canvasObject->GetTransform());
        RectTransform* rt = go->AddComponent<RectTransform>();
        rt->Set(c.amin, c.amax, c.pivot, c.pos, c.size);
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        // Corner 0 is the bottom-left and corner 2 the top-right; with no rotation these two fix
        // the whole rectangle.
        EXPECT_NEAR(corners[0].x, c.screen.x, 1e-3f);
        EXPECT_NEAR(corners[0].y, c.screen.y, 1e-3f);
        EXPECT_NEAR(corners[2].x, c.screen.x + c.screen.width, 1e-3f);
        EXPECT_NEAR(corners[2].y, c.screen.y + c.screen.height, 1e-3f);
    }
}

TEST_F(CanvasTest, MovingTheTransformMovesTheAnchoredPositionAndParentResizesKeepIt) {
    GameObject* parent = Box("Parent", {360, 640}, {400, 400});
    GameObject* child = Box("Child", {0, 0}, {50, 50}, parent->GetTransform());
    RectTransform* rt = child->GetComponent<RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetAnchoredPosition({-25, -25});
    // The parent's top-right corner lies (200, 200) from its centre, and the anchored offset of
    // -25 on both axes leaves 175.
    EXPECT_EQ(child->GetTransform()->LocalPosition(), Vector3(175, 175, 0));
    // A tween of the 3D position writes the Transform directly.
    child->GetTransform()->SetLocalPosition({165, 175, 0});
    // The anchored position is derived back from the Transform: x went down by 10, so -25 becomes
    // -35.
    EXPECT_EQ(rt->AnchoredPosition(), Vector2(-35, -25));
    // The parent grows: the child stays anchored to its top-right corner.
    parent->GetComponent<RectTransform>()->SetSizeDelta({600, 400});
    // The half width is now 300, and 300 - 35 = 265, so the offset written through the Transform
    // survives the resize. The height did not change, hence the same y.
    EXPECT_EQ(child->GetTransform()->LocalPosition(), Vector3(265, 175, 0));
}

TEST_F(CanvasTest, ScalerFactorsForEachMatchMode) {
    CanvasScaler scaler;
    scaler.referenceResolution = {720, 1280};
    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match, w, h, factor;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // The two ratios are width / 720 and height / 1280. Matching blends them on a logarithmic
    // scale: for 1440×1280 they are 2 and 1, and halfway gives √2, where a plain average would
    // give 1.5. For 1536×2048 they are 2.1333 and 1.6; Expand takes the smaller and Shrink the
    // larger. If either side is zero the factor falls back to 1.
    const Case cases[] = {
        {M::MatchWidthOrHeight, 0, 1440, 1280, 2},
        {M::MatchWidthOrHeight, 1, 1440, 1280, 1},
        {M::MatchWidthOrHeight, 0.5f, 1440, 2560, 2},
        {M::MatchWidthOrHeight, 0.5f, 1440, 1280, std::sqrt(2.0f)},
        {M::Expand, 0, 1536, 2048, 1.6f},
        {M::Shrink, 0, 1536, 2048, 2.1333333f},
        {M::Expand, 0, 0, 0, 1},
        {M::MatchWidthOrHeight, 0.5f, 0, 1280, 1},
    };
    for (const Case& c : cases) {
        scaler.screenMatchMode = c.mode;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactorFor(c.w, c.h), c.factor, 1e-4f) << c.w << "x" << c.h;
    }
}

// Covers both kinds of canvas at once, a scaled screen-space one and one seen through a camera,
// since each has its own divisions by the screen size.
TEST_F(CanvasTest, ZeroSizedScreenDrawsNoNaN) {
    canvasObject->AddComponent<CanvasScaler>();
    GameObject* panel = Box("Panel", {360, 640}, {200, 100});
    panel->GetComponent<RectTransform>()->Stretch(10, 10, 10, 10);
    GameObject* camObject = GameObject::Create("Cam");
    Camera* cam = camObject->AddComponent<Camera>();
    GameObject* other = GameObject::Create("CameraCanvas");
    other->AddComponent<RectTransform>();
    Canvas* camCanvas = other->AddComponent<Canvas>();
    camCanvas->worldCamera = Ref<Camera>(cam);
    Box("Inner", {0, 0}, {50, 50}, other->GetTransform());
    Screen::SetSize(0, 0);
    engine.Step();
    DrawList2D list;
    Draw2D::Collect(list);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(list.commands.empty());
    for (const Draw2DCommand& c : list.commands) EXPECT_TRUE(Finite(c));
    UiSystem::Get().Raycast({0, 0});  // must not divide by zero either
}

TEST_F(CanvasTest, GroupOpacityMultipliesDownTheTree) {
    GameObject* outer = Box("Outer", {360, 640}, {300, 300});
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Box("Inner", {0, 0}, {100, 100}, outer->GetTransform());
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<Image>()->color = Color(1, 0, 0, 0.8f);
    DrawList2D list;
    Draw2D::Collect(list);
    // The parent's command comes first, so index 0 is the outer box and index 1 the inner one,
    // whose alpha is 0.8 × 0.5 × 0.5 = 0.2.
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_FLOAT_EQ(list.commands[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.commands[1].color.a, 0.8f * 0.25f);
    // A group added at run time (to hide a screen) takes effect at once.
    canvasObject->AddComponent<CanvasGroup>()->alpha = 0;
    // Collect replaces the contents of the list, so the same one can be reused. Fully transparent
    // graphics are left out of it instead of being emitted with alpha 0.
    Draw2D::Collect(list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(CanvasTest, CanvasesDrawInSortingOrderAndChildrenOverParents) {
    GameObject* topObject = GameObject::Create("Top");
    topObject->AddComponent<RectTransform>();
    Canvas* top = topObject->AddComponent<Canvas>();
    top->sortingOrder = 5;
    // The blue box is created before the other two, so drawing in order of creation would put it
    // first; only the canvas's sorting order makes it last.
    Box("OnTop", {0, 0}, {10, 10}, topObject->GetTransform())->GetComponent<Image>()->color = Color(0, 0, 1, 1);
    GameObject* back = Box("Back", {360, 640}, {100, 100});
    back->GetComponent<Image>()->color = Color(1, 0, 0, 1);
    Box("Front", {0, 0}, {50, 50}, back->GetTransform())->GetComponent<Image>()->color = Color(0, 1, 0, 1);
    DrawList2D list;
    Draw2D::Collect(list);
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(list.commands[1].color, Color(0, 1, 0, 1));
    EXPECT_EQ(list.commands[2].color, Color(0, 0, 1, 1));
    // The canvas switch.
    top->SetEnabled(false);
    Draw2D::Collect(list);
    EXPECT_EQ(list.commands.size(), 2u);
}

TEST_F(CanvasTest, CameraCanvasFillsTheViewAndRaycastsThroughIt) {
    GameObject* camObject = GameObject::Create("UiCamera");
    // The offset from the world origin shows that drawing and raycasting follow the camera: the
    // canvas centre must still land in the middle of the screen.
    camObject->GetTransform()->SetPosition({5, -3, -1000});
    Camera* cam = camObject->AddComponent<Camera>();
    cam->orthographic = true;
    canvas->worldCamera = Ref<Camera>(cam);
    canvasObject->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    Screen::SetSize(1536, 2048);
    engine.Step();
    // 1536×2048 matched halfway against 720×1280: a canvas unit is ~1.8 pixels.
    float s = canvas->ScaleFactor();
    // The factor is √(2.1333 × 1.6) ≈ 1.85, which makes the canvas about 831 units wide;
    // multiplied back, it must cover all 1536 pixels.
    EXPECT_NEAR(canvas->Size().x * s, 1536, 1e-2f);
    // The parent is passed explicitly because Box otherwise subtracts (360, 640), which is the
    // centre of a 720×1280 canvas only.
    GameObject* box = Box("Box", {0, 0}, {100, 100}, canvasObject->GetTransform());
    box->AddComponent<Button>();
    DrawList2D list;
    Draw2D::Collect(list);
    ASSERT_EQ(list.commands.size(), 1u);
    const Draw2DCommand& c = list.commands[0];
    // The origin is a corner of the quad, and half of each axis added to it gives the centre.
    EXPECT_NEAR(c.origin.x + c.axisX.x * 0.5f, 768, 0.1f);
    EXPECT_NEAR(c.origin.y + c.axisY.y * 0.5f, 1024, 0.1f);
    EXPECT_NEAR(c.axisX.x, 100 * s, 0.1f);
    EXPECT_EQ(UiSystem::Get().Raycast({768, 1024}), box);
    // The box reaches 50 units from its centre, so a point 60 units away misses it by 10. Raycasts
    // take pixels, hence the multiplication by the factor.
    EXPECT_EQ(UiSystem::Get().Raycast({768 + 60 * s, 1024}), nullptr);
}

TEST_F(CanvasTest, HorizontalLayoutPlacesChildrenAndFitsItsWidth) {
    GameObject* row = Box("Row", {360, 640}, {0, 100}, nullptr, false);
    RectTransform* rowRect = row->GetComponent<RectTransform>();
    // The row is still zero wide, so its left edge stays at x = 360, and with the pivot there the
    // fitted width grows to the right only.
    rowRect->SetPivot({0, 0.5f});
    HorizontalLayoutGroup* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->spacing = 10;
    layout->paddingLeft = 5;
    layout->paddingRight = 5;
    layout->childAlignment = Draw2DAlign::MiddleLeft;
    layout->fitWidthToContent = true;
    GameObject* a = Box("A", {0, 0}, {100, 40}, row->GetTransform());
    GameObject* hidden = Box("Hidden", {0, 0}, {100, 40}, row->GetTransform());
    hidden->SetActive(false);
    GameObject* b = Box("B", {0, 0}, {50, 60}, row->GetTransform());
    layout->RebuildImmediate();
    // The inactive child takes up neither width nor spacing; counted in, it would make the row 280
    // wide instead of 170.
    EXPECT_FLOAT_EQ(rowRect->Size().x, 5 + 100 + 10 + 50 + 5);
    Vector3 ca[4], cb[4];
    a->GetComponent<RectTransform>()->GetWorldCorners(ca);
    b->GetComponent<RectTransform>()->GetWorldCorners(cb);
    EXPECT_FLOAT_EQ(ca[0].x, 365);
    // The first child starts after the padding at 360 + 5, and the second follows its width of 100
    // and one spacing of 10.
    EXPECT_FLOAT_EQ(cb[0].x, 365 + 110);
    EXPECT_FLOAT_EQ(ca[0].y, 640 - 20);  // centred vertically
    EXPECT_FLOAT_EQ(cb[0].y, 640 - 30);
}

TEST_F(CanvasTest, AutoFitShrinksLongTextBetweenItsLimits) {
    // Made without an image, so that the text is the only thing in the draw list at the end.
    GameObject* go = Box("Label", {360, 640}, {200, 60}, nullptr, false);
    Text* text = go->AddComponent<Text>();
    text->autoFit = true;
    text->minSize = 12;
    text->maxSize = 48;
    text->text = "OK";
    EXPECT_FLOAT_EQ(text->ResolvedFontSize(), 48);  // short text: the largest size
    // No frame runs between the change and the query: the size is worked out from the current text
    // when asked for.
    text->text = "A much longer line of text";
    float size = text->ResolvedFontSize();
    EXPECT_LT(size, 48);
    EXPECT_GE(size, 12);
    EXPECT_LE(text->Measure(size).x, 200.5f);
    // Too long to fit even at the smallest size: the limit wins over fitting, and the text is
    // neither shrunk further nor cut.
    text->text = std::string(300, 'W');
    EXPECT_FLOAT_EQ(text->ResolvedFontSize(), 12);  // never below the minimum
    go->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    EXPECT_FLOAT_EQ(text->ResolvedFontSize(), 12);
    DrawList2D list;
    Draw2D::Collect(list);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.TextOf(list.commands[0]), text->text);
}

TEST_F(CanvasTest, FilledImagesCarryTheirFillAndMasksClip) {
    GameObject* viewport = Box("Viewport", {360, 640}, {200, 200});
    viewport->AddComponent<RectMask2D>();
    // Twice as wide as the viewport, so it sticks out by 100 on both sides. Box adds no image here
    // because the test sets up its own.
    GameObject* bar = Box("Bar", {0, 0}, {400, 20}, viewport->GetTransform(), false);
    Image* img = bar->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->SetFillAmount(0.25f);
    DrawList2D list;
    Draw2D::Collect(list);
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[1].fill, Draw2DFill::Horizontal);
    EXPECT_FLOAT_EQ(list.commands[1].fillAmount, 0.25f);
    EXPECT_TRUE(list.commands[1].clip);
    // The clip is the viewport's rectangle in screen pixels, (360 - 100, 640 - 100) and 200×200,
    // and not the bar's own bounds.
    EXPECT_EQ(list.commands[1].clipRect, Rect(260, 540, 200, 200));
    img->SetFillAmount(0);
    Draw2D::Collect(list);
    EXPECT_EQ(list.commands.size(), 1u);  // an empty fill draws nothing
}
