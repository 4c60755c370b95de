#pragma once
// The screen manager: opens screens by type from their templates, closes the screens a new
// one replaces, optionally behind a fade to black, and blocks UI input while any screen shows
// or hides (and while any other sender asks it to). It also converts points with the UI
// camera.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/SingletonComponent.h"
#include "platform/core/Event.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Template.h"
#include "platform/ui/EventSystem.h"
#include "ui/UiControlCallbacksInfo.h"

class BaseScreen;
class FadeTransition;
class ScreenSettings;

// One entry of the screen list: the screen type a template builds.
struct ScreenTemplate {
    UiScreenType type = UiScreenType::None;
    TemplateRef screen;
};

class UiManager : public SingletonComponent<UiManager> {
public:
    static inline Event<UiScreenType> OnScreenStartShow;

    Ref<Camera> uiCamera;
    Ref<EventSystem> eventSystem;
    std::vector<ScreenTemplate> screens;
    Ref<Transform> screenTransform;
    Ref<FadeTransition> fadeTransition;

    Camera* UiCamera() const { return uiCamera.Get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void ShowScreen(UiScreenType screenType, SceneShowType sceneShowType, ScreenSettings* screenSettings,
                    const UiControlCallbacksInfo& uiControlCallbacksInfo, UiTransitionType transitionType,
                    bool isShowImmediately);
    bool TryGetActiveScreen(UiScreenType screenType, BaseScreen*& screen) const;
    // Draws the live screens in the order they were opened, the newest on top: a screen's
    // sorting order is its place among the live screens (a count taken when it opened could
    // tie with an older screen's once others had closed).
    void RestackScreens();
    // `sender` stops (true) or starts (false) blocking UI input.
    void SetInput(bool isEnable, Object* sender);

    bool IsEnableInput() const { return isEnableInput; }
    bool IsInputEnabled() const { return isEnableInput; }
    const std::vector<Ref<BaseScreen>>& ActiveScreens() const { return activeScreens; }
    int InputSenderCount() const { return static_cast<int>(inputSenders.size()); }

    static Vector3 ScreenToWorldPoint(const Vector3& screenPosition);
    static Vector3 ScreenToViewportPoint(const Vector3& screenPosition);
    static Vector3 WorldToScreenPoint(const Vector3& worldPosition);
    static Vector3 WorldToViewportPoint(const Vector3& worldPosition);
    static Vector3 ViewportToScreenPoint(const Vector3& viewPoint);
    static Vector3 ViewportToWorld(const Vector3& viewPoint);

    void HideScreensImmediately(SceneShowType sceneShowType);
    void ShowTransition(UiTransitionType transitionType, std::function<void()> finishCallback);
    void HideTransition(UiTransitionType transitionType);
    void AddControlCallbacksInfo(UiControlCallbacksInfo& uiControlCallbacksInfo);

private:
    void SetIsEnableInput(bool value);
    // Drops senders that are gone or being destroyed; true when any was dropped.
    bool PruneSenders();
    static Camera* CameraOrNull();

    std::vector<Ref<Object>> inputSenders;
    bool isEnableInput = true;
    std::vector<Ref<BaseScreen>> activeScreens;
    std::vector<UiScreenType> warnedMissing_;
};
