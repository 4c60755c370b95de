#include "ui/ScreenAdaptation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "ui/BaseScreen.h"
#include "ui/UiManager.h"

void UiSafeArea::Awake() {
    if (!Panel) Panel = Ref<RectTransform>(GetComponent<RectTransform>());
    ApplySafeArea(Screen::SafeArea());
}

void UiSafeArea::ApplySafeArea(Rect r) {
    float w = float(Screen::Width()), h = float(Screen::Height());
    if (!ConformX) {
        r.x = 0;
        r.width = w;
    }
    if (!ConformY) {
        r.y = 0;
        r.height = h;
    }
    RectTransform* panel = Panel.Get();
    if (!panel) return;
    // A screen of no size (headless, minimised) has no safe area to follow: fill the parent.
    Vector2 min(w > 0 ? r.x / w : 0, h > 0 ? r.y / h : 0);
    Vector2 max(w > 0 ? (r.x + r.width) / w : 1, h > 0 ? (r.y + r.height) / h : 1);
    panel->SetAnchors(min, max);
}

void CanvasScaleMode::Awake() {
    CanvasScaler* scaler = canvasScaler.Get();
    if (!scaler) return;
    float h = float(Screen::Height());
    if (!(h > 0) || !(scaler->referenceResolution.y > 0)) return;  // no aspect to compare
    float reference = scaler->referenceResolution.x / scaler->referenceResolution.y;
    float screen = float(Screen::Width()) / h;
    if (reference > screen)
        scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    else if (reference < screen)
        scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
}

float CameraFOVUdapter::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    float hRad = hFovInDeg * 0.017453292f;
    return 2 * std::atan(std::tan(hRad / 2) / aspectRatio) * 57.29578f;
}

float CameraFOVUdapter::AdaptedFov(float v, const Vector2& defaultResolution, float aspect) {
    float dx = defaultResolution.x, dy = defaultResolution.y;
    if (!(dx > 0 && dy > 0 && aspect > 0)) return v;
    float h = 2 * std::atan(std::tan(v * 0.017453292f / 2) / (dx / dy)) * 57.29578f;
    float fov = CalcVerticalFov(h, aspect);
    return std::isfinite(fov) && fov > 0 ? fov : v;
}

void CameraFOVUdapter::Start() {
    Camera* cam = camera.Get();
    if (!cam) return;
    // Without a usable screen (headless at 0×0, minimised) the authored field of view stays.
    if (!(cam->PixelWidth() > 0 && cam->PixelHeight() > 0)) return;
    cam->fieldOfView = AdaptedFov(cam->fieldOfView, defaultResolution, cam->Aspect());
}

void UAHelper::OnEnable() {
    if (Button* b = enableButton.Get()) {
        clickHandle_ = b->onClick.AddListener([this] { EnableButton_OnClick(); });
        subscribedButton_ = enableButton;
    }
    showHandle_ =
        UiManager::OnScreenStartShow.Subscribe([this](UiScreenType t) { UiManager_OnScreenStartShow(t); }, this);
}

void UAHelper::OnDisable() {
    if (Button* b = subscribedButton_.Get()) b->onClick.RemoveListener(clickHandle_);
    subscribedButton_.Reset();
    UiManager::OnScreenStartShow.Unsubscribe(showHandle_);
}

void UAHelper::DropVanished() {
    canvasGroups.erase(
        std::remove_if(canvasGroups.begin(), canvasGroups.end(), [](const Ref<CanvasGroup>& g) { return !g; }),
        canvasGroups.end());
}

void UAHelper::UiManager_OnScreenStartShow(UiScreenType screenType) {
    DropVanished();
    if (std::find(disabledScreens.begin(), disabledScreens.end(), screenType) == disabledScreens.end()) return;
    UiManager* manager = UiManager::InstanceIfExist();
    BaseScreen* screen = nullptr;
    if (!manager || !manager->TryGetActiveScreen(screenType, screen)) return;
    CanvasGroup* group = screen->GetGameObject()->AddComponent<CanvasGroup>();
    group->alpha = isUIEnabled ? 1 : 0;
    canvasGroups.push_back(Ref<CanvasGroup>(group));
}

void UAHelper::EnableButton_OnClick() {
    DropVanished();
    isUIEnabled = !isUIEnabled;
    for (auto& g : canvasGroups)
        if (CanvasGroup* c = g.Get()) c->alpha = isUIEnabled ? 1 : 0;
}
