/*
 * Shows and hides a control together with its child controls. Show and Hide run the before
 * callbacks, play the matching tween list through PlayList and pass the same request on to the
 * children. An animated run then starts StartAnimation, which polls IsAnimating over the whole
 * tree and runs the after callbacks when it turns false. The tweens carry the control's address as
 * their id, which is how OnDisable and OnDestroy stop them.
 */
#include "ui/UiControl.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"

namespace {
// Covers both an empty slot in the list and an entry whose tween is unset or gone.
bool HasTween(const std::shared_ptr<UiControl::TweenData>& d) { return d && d->tween; }
}  // namespace

void UiControl::OnDisable() {
    // Destruction disables at the request: the tweens stop then, not a frame later.
    for (Transform* t = GetTransform(); t; t = t->Parent())
        if (t->GetGameObject()->IsDestroying()) {
            // Reached only when this object or one of its ancestors is being destroyed; an
            // ordinary deactivation leaves the tweens alone.
            Tweens::Kill(static_cast<const void*>(this));
            return;
        }
}

void UiControl::OnDestroy() {
    // Tweens tagged with the control (or animating it) stop without completing.
    Tweens::Kill(static_cast<const void*>(this));
    BaseObject::OnDestroy();
}

// True means that no show tween is playing here or in the children, not that the control is
// visible: one that was never shown, or has no show tweens, also answers true.
bool UiControl::IsShown() const {
    for (const auto& d : showTweensData)
        if (HasTween(d) && d->tween->LiveTween().IsPlaying()) return false;
    for (const auto& c : controlsData)
        if (c && c->control && !c->control->IsShown()) return false;
    return true;
}

bool UiControl::IsHidden() const {
    for (const auto& d : hideTweensData)
        if (HasTween(d) && d->tween->LiveTween().IsPlaying() && !d->tween->LiveTween().IsComplete()) return false;
    for (const auto& c : controlsData)
        if (c && c->control && !c->control->IsHidden()) return false;
    return true;
}

// Looks at the list's size only, so a list holding nothing but unset slots still counts as having
// animations.
bool UiControl::IsEmptyShowAnims() const {
    if (!showTweensData.empty()) return false;
    for (const auto& c : controlsData)
        if (c && c->control && !c->control->IsEmptyShowAnims()) return false;
    return true;
}

bool UiControl::IsEmptyHideAnims() const {
    if (!hideTweensData.empty()) return false;
    for (const auto& c : controlsData)
        if (c && c->control && !c->control->IsEmptyHideAnims()) return false;
    return true;
}

bool UiControl::IsAnimating() const {
    bool emptyShow = IsEmptyShowAnims(), emptyHide = IsEmptyHideAnims();
    // With no animations in the whole tree there is nothing to wait for, and StartAnimation
    // finishes at its first check.
    if (emptyShow && emptyHide) return false;
    return (!emptyShow && !IsShown()) || (!emptyHide && !IsHidden());
}

// Tweens and children run side by side, so the longest one decides: a delay of 0.2 with a duration
// of 0.3 against no delay and 0.4 gives 0.5. A delay passed to Show is not included.
float UiControl::ShowDuration() const {
    float d = 0;
    for (const auto& t : showTweensData)
        if (HasTween(t)) d = std::max(d, t->tween->Delay() + t->tween->Duration());
    for (const auto& c : controlsData)
        if (c && c->control) d = std::max(d, c->control->ShowDuration());
    return d;
}

float UiControl::HideDuration() const {
    float d = 0;
    for (const auto& t : hideTweensData)
        if (HasTween(t)) d = std::max(d, t->tween->Delay() + t->tween->Duration());
    for (const auto& c : controlsData)
        if (c && c->control) d = std::max(d, c->control->HideDuration());
    return d;
}

void UiControl::Initialize(void*, const UiControlCallbacksInfo& callbacks) { uiControlCallbacksInfo = callbacks; }

void UiControl::PlayList(const TweenList& list, bool immediately, float delay, bool isHideList) {
    for (const auto& d : list) {
        if (!d) continue;
        TweenAnimation* anim = d->tween.Get();
        if (!anim) {
            // Only hide lists report a missing tween; show lists skip it silently.
            if (isHideList) Log::Error(GetGameObject()->Name() + kTweenNotSet);
            continue;
        }
        Tween& t = anim->LiveTween();
        // Set on every play because LiveTween may have built a new tween that does not carry the
        // id yet.
        t.SetId(static_cast<const void*>(this));
        if (immediately) {
            t.Complete();
        } else {
            t.Rewind(true);
            // Starts from the authored delay each time, so repeated plays do not pile delays up:
            // 0.1 authored plus 0.2 passed gives 0.3 on every run.
            t.SetDelay(anim->Delay() + delay);
            t.PlayForward();
        }
    }
}

void UiControl::ShowTweenData(bool immediately, float delay) { PlayList(showTweensData, immediately, delay, false); }

void UiControl::HideTweenData(bool immediately, float delay) { PlayList(hideTweensData, immediately, delay, true); }

// Takes the callbacks by value, so the routine keeps its own copy while it waits. The end is
// noticed at the next poll, up to about 0.1 seconds after the last tween stops.
Routine UiControl::StartAnimation(UiControlCallbackList onFinished) {
    while (true) {
        if (!IsAnimating()) {
            onFinished.Invoke(this);
            if (IsHidden()) DeactivateObjectsToHide();
            co_return;
        }
        if (isAnimatingIgnoreTimeScale)
            co_await WaitForSecondsRealtime(0.1f);
        else
            co_await WaitForSeconds(0.1f);
    }
}

void UiControl::Show() { Show(false, 0); }
void UiControl::ShowImmediately() { Show(true, 0); }
void UiControl::Hide() { Hide(false, 0); }
void UiControl::HideImmediately() { Hide(true, 0); }
void UiControl::HideControls() { HideControls(false, 0); }

void UiControl::Show(bool immediately, float delay) {
    uiControlCallbacksInfo.beforeShowCallback.Invoke(this);
    GameObject* go = GetGameObject();
    // Activation comes first: the hierarchy check below and the routine at the end both depend on
    // the object's state after it.
    go->SetActive(true);
    for (auto& o : deactivateOnHideObjects)
        if (GameObject* g = o.Get()) g->SetActive(true);
    // Still inactive here means that an ancestor is off, so the show is redone as an immediate
    // one. The test on immediately stops this after one step.
    if (!go->ActiveInHierarchy() && !immediately) {
        Show(true, delay);
        return;
    }
    ShowTweenData(immediately, delay);
    for (const auto& c : controlsData)
        if (c && c->control) c->control->Show(immediately, delay);
    if (go->ActiveInHierarchy()) StartRoutine(StartAnimation(uiControlCallbacksInfo.afterShowCallback));
}

void UiControl::Hide(bool immediately, float delay) {
    uiControlCallbacksInfo.beforeHideCallback.Invoke(this);
    GameObject* go = GetGameObject();
    if (!go->ActiveInHierarchy() && !immediately) {
        Hide(true, delay);
        return;
    }
    // A hide that interrupts a show first brings the show tweens and the children to their end
    // state, so the hide animation starts from a fully shown control.
    if (!IsShown()) {
        for (const auto& d : showTweensData)
            if (HasTween(d)) d->tween->LiveTween().Complete();
        for (const auto& c : controlsData)
            if (c && c->control) c->control->Show(true, 0);
    }
    HideControls(immediately, delay);
    // An immediate hide is finished synchronously: the after callbacks have run by the time Hide
    // returns. They come last because they may destroy the control, as the UI manager's callback
    // does with screens.
    if (immediately) {
        DeactivateObjectsToHide();
        uiControlCallbacksInfo.afterHideCallback.Invoke(this);
    } else if (go->ActiveInHierarchy()) {
        StartRoutine(StartAnimation(uiControlCallbacksInfo.afterHideCallback));
    }
}

// Called on its own, this plays the hide animations without this control's callbacks or
// deactivation; the children go through their full Hide.
void UiControl::HideControls(bool immediately, float delay) {
    HideTweenData(immediately, delay);
    for (const auto& c : controlsData) {
        if (!c) continue;
        if (!c->control) {
            Log::Error(GetGameObject()->Name() + kChildNotSet);
            continue;
        }
        c->control->Hide(immediately, delay);
    }
}

void UiControl::SetUiCamera(Camera* guiCamera, int sortingOrder) {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        canvas->worldCamera = Ref<Camera>(guiCamera);
        canvas->sortingOrder = sortingOrder;
        canvas->UpdatePlacement();
    }
}

void UiControl::SetUiCamera(Camera* guiCamera, const std::string& sortingLayer, int sortingOrder) {
    // The layer is set before the other overload runs, so it is in place when that one updates the
    // canvas placement.
    if (Canvas* canvas = GetComponent<Canvas>()) canvas->sortingLayerName = sortingLayer;
    SetUiCamera(guiCamera, sortingOrder);
}

void UiControl::AddTweens(TweenList& into, const TweenList& tweens) {
    for (const auto& d : tweens) {
        if (!HasTween(d)) continue;
        bool present = false;
        // Duplicates are found by the tween component, not by the entry, so two entries naming the
        // same tween count as one. The entry itself is shared between the lists, not copied.
        for (const auto& e : into)
            if (e && e->tween == d->tween) present = true;
        if (!present) into.push_back(d);
    }
}

void UiControl::AddShowTweens(const TweenList& tweens) { AddTweens(showTweensData, tweens); }
void UiControl::AddHideTweens(const TweenList& tweens) { AddTweens(hideTweensData, tweens); }

void UiControl::AddControl(UiControl* control) {
    if (!control) return;
    for (const auto& c : controlsData)
        if (c && c->control.Get() == control) return;
    controlsData.push_back(std::make_shared<ControlData>(control));
}

// Switches objects on without animation or callbacks. The tweens' own objects are included because
// they can sit apart from the control's object.
void UiControl::ActivateControl() {
    GetGameObject()->SetActive(true);
    for (const TweenList* list : {&showTweensData, &hideTweensData})
        for (const auto& d : *list)
            if (HasTween(d)) d->tween->GetGameObject()->SetActive(true);
    for (const auto& c : controlsData)
        if (c && c->control) c->control->ActivateControl();
}

// The counterpart of ActivateControl: it plays no hide animation and runs no callbacks, so nothing
// waiting for afterHideCallback hears of it.
void UiControl::DeactivateControl() {
    GetGameObject()->SetActive(false);
    for (const TweenList* list : {&showTweensData, &hideTweensData})
        for (const auto& d : *list)
            if (HasTween(d)) d->tween->GetGameObject()->SetActive(false);
    for (const auto& c : controlsData)
        if (c && c->control) c->control->DeactivateControl();
}

void UiControl::DeactivateObjectsToHide() {
    for (auto& o : deactivateOnHideObjects)
        if (GameObject* g = o.Get()) g->SetActive(false);
}
