#pragma once
// The base of every piece of UI that shows and hides with an animation (screens, popups,
// panels). It plays authored tween lists, shows and hides its child controls with it, and
// finds the end of a show or hide by polling its tweens every 0.1 seconds.
#include <memory>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "platform/scene/Camera.h"
#include "ui/TweenAnimation.h"
#include "ui/UiControlCallbacksInfo.h"

class UiControl : public BaseObject {
public:
    class ShowableObject {
    public:
        virtual ~ShowableObject() = default;
    };
    class TweenData : public ShowableObject {
    public:
        TweenData() = default;
        explicit TweenData(TweenAnimation* t) : tween(t) {}
        Ref<TweenAnimation> tween;
    };
    class ControlData : public ShowableObject {
    public:
        ControlData() = default;
        explicit ControlData(UiControl* c) : control(c) {}
        Ref<UiControl> control;
    };
    // Entries may be unset (null), as authored lists can hold empty slots.
    using TweenList = std::vector<std::shared_ptr<TweenData>>;
    using ControlList = std::vector<std::shared_ptr<ControlData>>;

    TweenList showTweensData;
    TweenList hideTweensData;
    ControlList controlsData;
    bool isAnimatingIgnoreTimeScale = false;
    std::vector<Ref<GameObject>> deactivateOnHideObjects;
    UiControlCallbacksInfo uiControlCallbacksInfo;

    const TweenList& ShowTweensData() const { return showTweensData; }
    const TweenList& HideTweensData() const { return hideTweensData; }
    const ControlList& ControlsData() const { return controlsData; }

    void OnDisable() override;
    void OnDestroy() override;

    virtual bool IsShown() const;
    virtual bool IsHidden() const;
    virtual float ShowDuration() const;
    virtual float HideDuration() const;
    virtual bool IsAnimating() const;
    // `settings` is for derived screens.
    virtual void Initialize(void* settings, const UiControlCallbacksInfo& callbacks);
    virtual void ShowTweenData(bool immediately, float delay);
    virtual void HideTweenData(bool immediately, float delay);
    // The completion routine; the caller starts it on the control.
    virtual Routine StartAnimation(UiControlCallbackList onFinished);
    virtual void Show();
    virtual void ShowImmediately();
    virtual void Show(bool immediately, float delay);
    virtual void Hide();
    virtual void HideImmediately();
    virtual void Hide(bool immediately, float delay);
    virtual void HideControls();
    virtual void HideControls(bool immediately, float delay);

    void SetUiCamera(Camera* guiCamera, int sortingOrder);
    void SetUiCamera(Camera* guiCamera, const std::string& sortingLayer, int sortingOrder);

    bool IsEmptyShowAnims() const;
    bool IsEmptyHideAnims() const;
    void AddShowTweens(const TweenList& tweens);
    void AddHideTweens(const TweenList& tweens);
    void AddControl(UiControl* control);
    void ActivateControl();
    void DeactivateControl();
    void DeactivateObjectsToHide();

    // Log texts of the authored-data faults.
    static constexpr const char* kTweenNotSet = ": Tween on UiDialogueControl component not set!";
    static constexpr const char* kChildNotSet = ": Child control on GUIControl component not set!";

private:
    void PlayList(const TweenList& list, bool immediately, float delay, bool isHideList);
    static void AddTweens(TweenList& into, const TweenList& tweens);
};
