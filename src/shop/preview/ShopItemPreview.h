#pragma once
// Optional animations of a preview model: unlocking, its default pose and idling. Each starts
// in its begin state; playing one calls back once when it reaches its end state.
#include <functional>

#include "platform/scene/Component.h"

class MTweenAnimation;

class ShopItemPreview : public Component {
public:
    Ref<MTweenAnimation> unlockAnimation;
    Ref<MTweenAnimation> defaultAnimation;
    Ref<MTweenAnimation> idleAnimationAnimation;

    void Awake() override;
    void PlayUnlockAnimation(std::function<void()> onFinishCallback = nullptr);
    void PlayDefaultAnimation(std::function<void()> onFinishCallback = nullptr);
    void PlayIdleAnimation(std::function<void()> onFinishCallback = nullptr);

private:
    static void Play(MTweenAnimation* animation, std::function<void()> onFinishCallback);
};
