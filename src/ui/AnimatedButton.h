#pragma once
// A button that reacts to being pressed: it scales down (and back on release), swaps its
// picture and switches objects on and off, each effect optional.
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

class AnimatedButton : public Button {
public:
    class EnableDisableEffect {
    public:
        Ref<GameObject> gameObject;
        bool isNeedDisable = false;
        void StartEffect();
        void StopEffect();
    };

    bool scaleAnimation = true;
    Ref<Transform> targetScaleTransform;  // unset: the button's own transform
    AnimationCurve pressCurve = AnimationCurve::Linear(0, 0, 1, 1);
    bool customReleaseCurve = true;
    AnimationCurve releaseCurve = AnimationCurve::Linear(0, 0, 1, 1);
    float pressScale = 0.8f;
    float beginScale = 1;
    float pressDuration = 0.1f;
    float releaseDuration = 0.1f;
    bool spriteAnimation = false;
    Ref<Image> targetImage;
    SpritePtr normalSprite;
    SpritePtr pressedSprite;
    bool enableDisableEffect = false;
    std::vector<EnableDisableEffect> enableDisableEffectsList;
    bool isButtonPressed = false;

    void Awake() override;
    void OnDestroy() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void PressEffect();
    void ReleaseEffect();

private:
    Transform* ScaledTransform() const;
    void Effects(float scale, float duration, const AnimationCurve& curve, const SpritePtr& sprite, bool start);
};
