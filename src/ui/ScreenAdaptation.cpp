/*
 * Holds three independent components: one anchors a panel to the safe area, one picks a canvas
 * match mode from aspect ratios, and one toggles the opacity of chosen screens. The first two act
 * in Awake and do not follow later size changes by themselves. The third listens from OnEnable to
 * OnDisable, collecting a canvas group as a listed screen starts to show and switching the
 * collected groups on each click.
 */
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
    // An axis that does not conform spans the full screen, so its anchors become 0 and 1.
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
    // On a 1080x2400 screen with a safe area from y = 100 and 2200 high, the vertical anchors are
    // 100/2400 = 0.042 and 2300/2400 = 0.958.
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
    // A 1080x1920 reference is 0.5625: a 1080x2400 screen (0.45) gets Expand, a 1536x2048 one
    // (0.75) gets Shrink. Equal aspects keep the mode already set.
    if (reference > screen)
        scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    else if (reference < screen)
        scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
}

void UAHelper::OnEnable() {
    if (Button* b = enableButton.Get()) {
        clickHandle_ = b->onClick.AddListener([this] { EnableButton_OnClick(); });
        // Remembers which button got the listener, so OnDisable removes it from that one even if
        // enableButton is reassigned meanwhile.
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
    // A screen that starts to show while the UI is hidden begins hidden too, in step with the
    // groups already collected.
    group->alpha = isUIEnabled ? 1 : 0;
    canvasGroups.push_back(Ref<CanvasGroup>(group));
}

void UAHelper::EnableButton_OnClick() {
    DropVanished();
    isUIEnabled = !isUIEnabled;
    for (auto& g : canvasGroups)
        if (CanvasGroup* c = g.Get()) c->alpha = isUIEnabled ? 1 : 0;
}
