/*
 * Shows and hides a button by playing one tween forward or backward and reports the end through a
 * callback. With a tween to play, the callback waits as a listener on the tween's end-state or
 * begin-state event. When asked for immediately, or with no tween, the callback runs before the
 * call returns.
 */
#include "ui/UIAnimatedButtonWrapper.h"

#include "tween/MTweenAnimation.h"

UiEvent<>* UIAnimatedButtonWrapper::OnClick() const {
    Button* b = button.Get();
    return b ? &b->onClick : nullptr;
}

void UIAnimatedButtonWrapper::Show(bool immediately, std::function<void()> callback) {
    MTweenAnimation* tween = showTween.Get();
    if (immediately || !tween) {
        if (tween) tween->SetEndState();
        if (callback) callback();
        return;
    }
    Ref<MTweenAnimation> ref(tween);
    // Attached before playing starts, so an end reached at once is not missed.
    tween->onSetEndState.AddListener([ref, callback] {
        // One-time: drop every run-time listener of the event, this one included.
        if (MTweenAnimation* t = ref.Get()) t->onSetEndState.RemoveAllListeners();
        if (callback) callback();
    });
    tween->PlayForward();
}

void UIAnimatedButtonWrapper::Hide(bool immediately, std::function<void()> callback) {
    MTweenAnimation* tween = showTween.Get();
    if (immediately || !tween) {
        if (tween) tween->SetBeginState();
        if (callback) callback();
        return;
    }
    Ref<MTweenAnimation> ref(tween);
    tween->onSetBeginState.AddListener([ref, callback] {
        if (MTweenAnimation* t = ref.Get()) t->onSetBeginState.RemoveAllListeners();
        if (callback) callback();
    });
    tween->PlayBackward();
}

void UIAnimatedButtonWrapper::OnDestroy() {
    if (Button* b = button.Get()) b->onClick.RemoveAllListeners();
}
