#pragma once
// Small interfaces through which the tween library animates objects it does not know: a rigid
// body (the physics module), UI graphics and canvas groups (the UI module). An implementer must
// also derive from Object (normally it is a Component), so that a tween can tell when its
// target has been destroyed; a tween never writes to a destroyed target.
#include "platform/math/Math.h"

// A body moved by the physics engine (a kinematic body moves to the position in its next step).
class ITweenBodyTarget {
public:
    virtual ~ITweenBodyTarget() = default;
    virtual Vector3 GetTweenPosition() const = 0;
    virtual void SetTweenPosition(const Vector3& position) = 0;
};

// Opacity, 0 (transparent) to 1 (opaque): text labels, images, canvas groups.
class ITweenAlphaTarget {
public:
    virtual ~ITweenAlphaTarget() = default;
    virtual float GetTweenAlpha() const = 0;
    virtual void SetTweenAlpha(float alpha) = 0;
};

// The fill amount of an image, 0 to 1.
class ITweenFillTarget {
public:
    virtual ~ITweenFillTarget() = default;
    virtual float GetTweenFill() const = 0;
    virtual void SetTweenFill(float fill) = 0;
};

// The tint colour of a UI graphic or label.
class ITweenColorTarget {
public:
    virtual ~ITweenColorTarget() = default;
    virtual Color GetTweenColor() const = 0;
    virtual void SetTweenColor(const Color& color) = 0;
};
