#pragma once
// Components that fit the UI and the camera to the device: a safe-area panel, a canvas-scaling
// chooser, the camera field-of-view adapter (gameplay/CameraFOVUdapter.h), and UAHelper, a switch that hides chosen
// screens (to record the game without its UI).
#include <vector>

#include "core/Enums.h"
#include "gameplay/CameraFOVUdapter.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

class UiSafeArea : public Component {
public:
    Ref<RectTransform> Panel;
    bool ConformX = true;
    bool ConformY = true;

    void Awake() override;
    // Fits the panel's anchors to a rectangle of screen pixels.
    void ApplySafeArea(Rect safeArea);
};

class CanvasScaleMode : public Component {
public:
    Ref<CanvasScaler> canvasScaler;
    void Awake() override;
};

class UAHelper : public Component {
public:
    Ref<Button> enableButton;
    std::vector<UiScreenType> disabledScreens;
    bool isUIEnabled = true;
    std::vector<Ref<CanvasGroup>> canvasGroups;

    void OnEnable() override;
    void OnDisable() override;
    void EnableButton_OnClick();
    void UiManager_OnScreenStartShow(UiScreenType screenType);

private:
    void DropVanished();
    UiListenerHandle clickHandle_ = 0;
    Ref<Button> subscribedButton_;
    uint64_t showHandle_ = 0;
};
