#pragma once
// An authored tween on a UI object (the show and hide animations of controls): what it
// animates, from which value to which, its start delay, duration and easing. It creates its
// live tween when it is created, paused and kept after completion, so a control can rewind,
// replay and complete it any number of times.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

enum class UiTweenKind {
    Fade = 0,        // opacity of the target canvas group or graphic (from/to floats)
    Scale = 1,       // uniform local scale of the object (from/to floats)
    LocalMove = 2,   // local position of the object (from/to vectors)
    AnchorMove = 3,  // anchored position of the object's rectangle (from/to vectors, x and y)
    Color = 4,       // colour of the target graphic (from/to colours)
    Fill = 5,        // fill amount of the target image (from/to floats)
    Rotate = 6,      // local Euler angles of the object (from/to vectors)
};

class TweenAnimation : public Component {
public:
    UiTweenKind kind = UiTweenKind::Fade;
    // Fade / Color / Fill: the component animated (a canvas group, graphic or image); unset:
    // the first fitting component on the same object.
    Ref<Component> target;
    float delay = 0;
    float duration = 0.3f;
    Ease ease = Ease::OutQuad;
    bool ignoreTimeScale = false;
    float fromFloat = 0, toFloat = 1;
    Vector3 fromVector{0, 0, 0}, toVector{0, 0, 0};
    Color fromColor{1, 1, 1, 0}, toColor{1, 1, 1, 1};
    // Puts the target in the start state at creation (for show animations, so nothing flashes
    // in its end state during the start delay).
    bool applyStartOnAwake = false;

    void Awake() override;
    void OnDestroy() override;

    float Delay() const { return delay; }
    float Duration() const { return duration; }
    // The live tween (made again if the authored duration, easing or clock changed since).
    Tween& LiveTween();
    void ApplyStart() { Write(0); }
    void ApplyEnd() { Write(1); }

private:
    void Write(float t);
    void Create();
    Tween tween_;
    float madeDuration_ = -1;
    Ease madeEase_ = Ease::Unset;
    bool madeIgnoreTimeScale_ = false;
};
