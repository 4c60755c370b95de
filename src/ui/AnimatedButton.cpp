/*
 * Turns pointer events into press and release effects. Pointer down sets isButtonPressed and plays
 * the press values; pointer up, or leaving the button while the flag is set, plays the release
 * values. Both directions go through Effects, where scaling, the sprite swap and object switching
 * each depend on their own flag.
 */
#include "ui/AnimatedButton.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

// An entry with isNeedDisable set goes inactive on press and active on release; without it, the
// reverse. The object's state before the press is not remembered, so release writes a fixed value.
void AnimatedButton::EnableDisableEffect::StartEffect() {
    if (GameObject* g = gameObject.Get()) g->SetActive(!isNeedDisable);
}

void AnimatedButton::EnableDisableEffect::StopEffect() {
    if (GameObject* g = gameObject.Get()) g->SetActive(isNeedDisable);
}

Transform* AnimatedButton::ScaledTransform() const {
    if (Transform* t = targetScaleTransform.Get()) return t;
    return GetTransform();
}

void AnimatedButton::Awake() {
    Button::Awake();
    if (customReleaseCurve) releaseCurve = pressCurve;
}

void AnimatedButton::OnDestroy() {
    Button::OnDestroy();
    Tweens::Kill(static_cast<const void*>(ScaledTransform()));
}

void AnimatedButton::OnPointerDown(PointerEventData& e) {
    Button::OnPointerDown(e);
    isButtonPressed = true;
    PressEffect();
}

void AnimatedButton::OnPointerUp(PointerEventData& e) {
    Button::OnPointerUp(e);
    if (IsPressed()) return;
    isButtonPressed = false;
    ReleaseEffect();
}

void AnimatedButton::OnPointerExit(PointerEventData& e) {
    Button::OnPointerExit(e);
    // Once a pointer-up has cleared the flag, a following exit plays nothing; an exit while still
    // held releases here.
    if (!isButtonPressed) return;
    ReleaseEffect();
    isButtonPressed = false;
}

void AnimatedButton::Effects(float scale, float duration, const AnimationCurve& curve, const SpritePtr& sprite,
                             bool start) {
    if (scaleAnimation) {
        Transform* t = ScaledTransform();
        Tweens::Scale(t, scale, duration).SetEase(curve).SetId(static_cast<const void*>(this)).SetUpdate(true);
    }
    if (spriteAnimation) {
        if (Image* img = targetImage.Get()) {
            // A missing sprite hides the image instead of leaving the other state's picture, so
            // the other branch must enable it again.
            if (!sprite) {
                img->SetEnabled(false);
            } else {
                img->SetEnabled(true);
                img->sprite = sprite;
            }
        }
    }
    if (enableDisableEffect)
        for (auto& effect : enableDisableEffectsList) start ? effect.StartEffect() : effect.StopEffect();
}

void AnimatedButton::PressEffect() {
    if (scaleAnimation) Tweens::Kill(static_cast<const void*>(ScaledTransform()));
    Effects(pressScale, pressDuration, pressCurve, pressedSprite, true);
}

void AnimatedButton::ReleaseEffect() {
    if (scaleAnimation) {
        if (Transform* t = targetScaleTransform.Get())
            Tweens::Kill(static_cast<const void*>(t));
        else
            Tweens::Kill(static_cast<const void*>(this));
    }
    Effects(beginScale, releaseDuration, releaseCurve, normalSprite, false);
}
