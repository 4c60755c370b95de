#pragma once
// The rectangle of a UI object inside its parent's rectangle: anchors (fractions of the parent
// rectangle), a pivot (a fraction of its own), the anchored position of the pivot relative to
// the anchors and the size difference to the anchor box. It places the object's Transform:
// the local position's x and y are derived from it, and a Transform moved directly (a tween of
// the 3D position) moves the anchored position with it.
//
// Units are canvas units (the canvas scaler's reference pixels).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class HorizontalLayoutGroup;

class RectTransform : public Component {
public:
    bool IsEngineComponent() const override { return true; }
    ~RectTransform() override;
    void OnAttached() override;
    void Awake() override { Apply(); }

    // Unity-style accessors.
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 Pivot() const { return pivot_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    Vector2 AnchoredPosition();
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    // Sets sizeDelta so that the rectangle gets this width (height) with the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Everything in one call: anchors, pivot, anchored position and size delta.
    void Set(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot, const Vector2& anchoredPosition,
             const Vector2& sizeDelta);
    // Anchors (0,0)-(1,1), no offsets: fill the parent.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in the object's own space: the pivot at the origin.
    ::Rect Rect() const;
    Vector2 Size() const;
    // World positions of the corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // World position of a point given as a fraction of the rectangle (0.5, 0.5 = centre).
    Vector3 WorldPoint(const Vector2& normalized) const;

    // The parent's rectangle (own space of the parent), or an empty one at the origin.
    ::Rect ParentRect() const;
    RectTransform* ParentRectTransform() const;

    // Brings the anchored position in line with a directly moved Transform, then writes the
    // local position of this object and of its descendants.
    void Apply();
    void ApplyRecursive();

    // Set by a Canvas on its own root: the rectangle's size, independent of any parent.
    void SetRootSize(const Vector2& size);
    bool IsRoot() const { return isRoot_; }

    // The layout group on the same object, or null (cached for the per-frame layout).
    HorizontalLayoutGroup* LayoutGroup() const { return layoutGroup_; }
    void SetLayoutGroup(HorizontalLayoutGroup* group) { layoutGroup_ = group; }

private:
    Vector2 AnchorReference() const;  // the pivot's place in the parent for anchoredPosition 0
    void Sync();                      // absorb a directly moved Transform

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_{0, 0};
    Vector2 appliedLocal_{0, 0};
    bool applied_ = false;
    bool isRoot_ = false;
    HorizontalLayoutGroup* layoutGroup_ = nullptr;
    // Size() as of Transform::UiSizeChanges() == sizeAt_.
    mutable Vector2 size_{0, 0};
    mutable uint64_t sizeAt_ = ~uint64_t(0);
};
