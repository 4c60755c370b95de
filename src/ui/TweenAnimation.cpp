/*
 * Drives one authored property of a UI object from a start to an end value. Create builds a tween
 * that runs a plain number from 0 to 1, and its setter hands that number to Write, which mixes the
 * from and to values for the chosen kind. The tween is left paused, so nothing moves until a
 * caller plays what LiveTween returns. ApplyStart and ApplyEnd go straight to Write and leave the
 * tween alone.
 */
#include "ui/TweenAnimation.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {
template <class T>
T* TargetAs(const Ref<Component>& target, const Component* self) {
    // A target that is set but of another type gives null; the search on the object itself happens
    // only when no target is set.
    if (Component* c = target.Get()) return dynamic_cast<T*>(c);
    return self->GetComponent<T>();
}
}  // namespace

void TweenAnimation::Write(float t) {
    switch (kind) {
        case UiTweenKind::Fade: {
            float a = Mathf::LerpUnclamped(fromFloat, toFloat, t);
            // The canvas group is tried first, so with no target set and both components present,
            // the group fades and the graphic keeps its alpha.
            if (auto* g = TargetAs<CanvasGroup>(target, this))
                g->alpha = a;
            else if (auto* gr = TargetAs<Graphic>(target, this))
                gr->color.a = a;
            break;
        }
        case UiTweenKind::Scale:
            GetTransform()->SetLocalScale(Mathf::LerpUnclamped(fromFloat, toFloat, t));
            break;
        case UiTweenKind::LocalMove:
            GetTransform()->SetLocalPosition(Vec::LerpUnclamped(fromVector, toVector, t));
            break;
        case UiTweenKind::AnchorMove:
            if (auto* rt = GetComponent<RectTransform>()) {
                Vector3 p = Vec::LerpUnclamped(fromVector, toVector, t);
                rt->SetAnchoredPosition({p.x, p.y});
            }
            break;
        case UiTweenKind::Color:
            if (auto* g = TargetAs<Graphic>(target, this)) g->color = Color::Lerp(fromColor, toColor, t);
            break;
        case UiTweenKind::Fill:
            if (auto* img = TargetAs<Image>(target, this))
                img->SetFillAmount(Mathf::LerpUnclamped(fromFloat, toFloat, t));
            break;
        case UiTweenKind::Rotate:
            GetTransform()->SetLocalRotation(Quat::Euler(Vec::LerpUnclamped(fromVector, toVector, t)));
            break;
    }
}

void TweenAnimation::Awake() {
    if (applyStartOnAwake) ApplyStart();
    Create();
}

// The delay is not compared here: a changed delay does not rebuild the tween, so a caller that
// needs the current one sets it on the tween.
Tween& TweenAnimation::LiveTween() {
    if (!tween_.IsActive() || madeDuration_ != duration || madeEase_ != ease || madeIgnoreTimeScale_ != ignoreTimeScale)
        Create();
    return tween_;
}

void TweenAnimation::Create() {
    tween_.Kill();
    madeDuration_ = duration;
    madeEase_ = ease;
    madeIgnoreTimeScale_ = ignoreTimeScale;
    // A 0..1 driver tween; its setter writes the authored property. It dies with this component.
    Ref<TweenAnimation> self(this);
    tween_ = Tweens::To([] { return 0.0f; },
                        [self](float t) {
                            if (TweenAnimation* a = self.Get()) a->Write(t);
                        },
                        1.0f, duration, this);
    // Without SetAutoKill(false) the tween would be gone after its first completion and could not
    // be rewound.
    tween_.SetEase(ease).SetDelay(delay).SetAutoKill(false).SetUpdate(ignoreTimeScale);
    tween_.Pause();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }
