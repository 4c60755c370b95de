#pragma once
// Designer tweens of a transform: position, rotation and scale, for scene transforms and for
// the transforms of UI rectangles.
#include "platform/math/Math.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "tween/MTween.h"

// Coordinate space of the position and rotation tweens.
namespace TweenSpace {
inline constexpr int World = 0;
inline constexpr int Local = 1;
}  // namespace TweenSpace

// Rotation blends shared by MTweenRotation and MTweenUIRotation.
namespace TweenRotation {
// The angle triples as vectors, turned toward each other in their plane (t clamped); zero or
// parallel triples interpolate linearly.
Vector3 EulerBlend(const Vector3& a, const Vector3& b, float t);
Quaternion EulerRotation(const Vector3& a, const Vector3& b, float t);
// The normalised blend of the two orientations (t not clamped), along the shorter path.
Quaternion DefaultRotation(const Vector3& a, const Vector3& b, float t);
}  // namespace TweenRotation

namespace TweenTransform {
// The transform a tween writes: the scene transform itself, or the one a UI rectangle sits on.
inline Transform* Of(const Ref<Transform>& t) { return t.Get(); }
inline Transform* Of(const Ref<RectTransform>& r) {
    RectTransform* rt = r.Get();
    return rt ? rt->GetTransform() : nullptr;
}
void WritePosition(Transform* t, int space, const Vector3& p);
void WriteRotation(Transform* t, int space, const Quaternion& q);
}  // namespace TweenTransform

// The three transform tweens, written once for both kinds of target: Transform for scene
// objects, RectTransform for UI rectangles.
template <class TargetT>
class MTweenPositionOf : public MTween {
public:
    int space = TweenSpace::Local;
    Ref<TargetT> target;
    Vector3 startPosition{0, 0, 0};
    Vector3 endPosition{0, 0, 0};

    int Space() const { return space; }
    void SetSpace(int s) { space = s; }
    TargetT* Target() const { return target.Get(); }
    const Vector3& StartPosition() const { return startPosition; }
    void SetStartPosition(const Vector3& v) { startPosition = v; }
    const Vector3& EndPosition() const { return endPosition; }
    void SetEndPosition(const Vector3& v) { endPosition = v; }

protected:
    void UpdateInternal(float t) override {
        TweenTransform::WritePosition(TweenTransform::Of(target), space,
                                      startPosition + (endPosition - startPosition) * t);
    }
};

template <class TargetT>
class MTweenRotationOf : public MTween {
public:
    enum class RotationType { Euler = 0, Default = 1 };

    int space = TweenSpace::Local;
    RotationType rotationType = RotationType::Euler;
    Ref<TargetT> target;
    Vector3 startRotation{0, 0, 0};
    Vector3 endRotation{0, 0, 0};

    int Space() const { return space; }
    void SetSpace(int s) { space = s; }
    RotationType CurrentRotationType() const { return rotationType; }
    void SetCurrentRotationType(RotationType r) { rotationType = r; }
    TargetT* Target() const { return target.Get(); }
    const Vector3& StartRotation() const { return startRotation; }
    void SetStartRotation(const Vector3& v) { startRotation = v; }
    const Vector3& EndRotation() const { return endRotation; }
    void SetEndRotation(const Vector3& v) { endRotation = v; }

    Quaternion Rotation(RotationType type, const Vector3& a, const Vector3& b, float t) const {
        return type == RotationType::Euler ? EulerRotation(a, b, t) : DefaultRotation(a, b, t);
    }
    Quaternion EulerRotation(const Vector3& a, const Vector3& b, float t) const {
        return TweenRotation::EulerRotation(a, b, t);
    }
    Quaternion DefaultRotation(const Vector3& a, const Vector3& b, float t) const {
        return TweenRotation::DefaultRotation(a, b, t);
    }

protected:
    void UpdateInternal(float t) override {
        TweenTransform::WriteRotation(TweenTransform::Of(target), space,
                                      Rotation(rotationType, startRotation, endRotation, t));
    }
};

template <class TargetT>
class MTweenScaleOf : public MTween {
public:
    Ref<TargetT> target;
    Vector3 startScale{0, 0, 0};
    Vector3 endScale{0, 0, 0};

    TargetT* Target() const { return target.Get(); }
    const Vector3& StartScale() const { return startScale; }
    void SetStartScale(const Vector3& v) { startScale = v; }
    const Vector3& EndScale() const { return endScale; }
    void SetEndScale(const Vector3& v) { endScale = v; }

protected:
    void UpdateInternal(float t) override {
        if (Transform* tr = TweenTransform::Of(target)) tr->SetLocalScale(startScale + (endScale - startScale) * t);
    }
};

class MTweenPosition : public MTweenPositionOf<Transform> {};
class MTweenRotation : public MTweenRotationOf<Transform> {};
class MTweenScale : public MTweenScaleOf<Transform> {};
class MTweenUIPosition : public MTweenPositionOf<RectTransform> {};
class MTweenUIRotation : public MTweenRotationOf<RectTransform> {};
class MTweenUIScale : public MTweenScaleOf<RectTransform> {};
