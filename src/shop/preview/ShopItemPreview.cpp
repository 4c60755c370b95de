/*
 * Puts the assigned animations in their begin state on waking, then plays whichever is asked for
 * through one shared helper that ties the caller's callback to the animation's end event.
 */
#include "shop/preview/ShopItemPreview.h"

#include "tween/MTweenAnimation.h"

void ShopItemPreview::Awake() {
    for (Ref<MTweenAnimation>* a : {&unlockAnimation, &defaultAnimation, &idleAnimationAnimation})
        if (MTweenAnimation* animation = a->Get()) animation->SetBeginState();
}

void ShopItemPreview::Play(MTweenAnimation* animation, std::function<void()> onFinishCallback) {
    // Without an animation the callback is not called either, so callers cannot count on it.
    if (!animation) return;
    Ref<MTweenAnimation> self(animation);
    animation->OnSetEndState().AddListener([self, onFinishCallback] {
        // Drops every listener on the end event, not just this one, so a later play does not
        // repeat this callback.
        if (MTweenAnimation* a = self.Get()) a->OnSetEndState().RemoveAllListeners();
        if (onFinishCallback) onFinishCallback();
    });
    animation->PlayForwardFromStart();
}

void ShopItemPreview::PlayUnlockAnimation(std::function<void()> onFinishCallback) {
    Play(unlockAnimation.Get(), std::move(onFinishCallback));
}

void ShopItemPreview::PlayDefaultAnimation(std::function<void()> onFinishCallback) {
    Play(defaultAnimation.Get(), std::move(onFinishCallback));
}

void ShopItemPreview::PlayIdleAnimation(std::function<void()> onFinishCallback) {
    Play(idleAnimationAnimation.Get(), std::move(onFinishCallback));
}
