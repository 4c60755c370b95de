/*
 * Turns anchors, pivot, size delta and anchored position into a size and a local x/y for the
 * object's Transform. Sizes come down from the root: Size() reads the parent's rectangle and
 * caches its answer against a change counter shared by all rectangles. Positions go both ways:
 * Apply() writes the local position, but Sync() first turns an outside move of the Transform back
 * into an anchored position. The setters for anchors, pivot and size delta therefore mark the
 * change, sync, assign and re-apply, in that order.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Layout.h"

void RectTransform::OnAttached() {
    Transform* t = GetTransform();
    if (!t->uiRect_) t->uiRect_ = this;
    layoutGroup_ = GetComponent<HorizontalLayoutGroup>();
    Transform::MarkUiSizeChanged();
}

RectTransform::~RectTransform() {
    Transform* t = GetGameObject() ? GetTransform() : nullptr;
    // Another rectangle may hold the slot, as OnAttached only fills an empty one; just the holder
    // clears it, so no dangling pointer stays behind.
    if (t && t->uiRect_ == this) t->uiRect_ = nullptr;
    Transform::MarkUiSizeChanged();
}

RectTransform* RectTransform::ParentRectTransform() const {
    const Transform* t = GetTransform();
    if (!t || !t->Parent()) return nullptr;
    return t->Parent()->UiRect();
}

::Rect RectTransform::ParentRect() const {
    if (isRoot_) return {};
    if (RectTransform* parent = ParentRectTransform()) return parent->Rect();
    return {};
}

Vector2 RectTransform::Size() const {
    if (isRoot_) return sizeDelta_;
    // One counter serves all rectangles, so a size change anywhere makes each cached size stale,
    // including those of descendants that depend on it.
    if (sizeAt_ == Transform::UiSizeChanges()) return size_;
    ::Rect p = ParentRect();
    // A parent 800 wide with anchors 0.25 to 0.75 and a size delta of 20 gives 800 * 0.5 + 20 =
    // 420. With equal anchors the size is the size delta alone.
    size_ = Vector2(p.width, p.height) * (anchorMax_ - anchorMin_) + sizeDelta_;
    sizeAt_ = Transform::UiSizeChanges();
    return size_;
}

::Rect RectTransform::Rect() const {
    Vector2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// For a parent rectangle from x = -100 with width 200, anchors 0 to 0.5 and pivot 0.5, the box
// starts at -100 and is 100 wide, so the reference is -50.
Vector2 RectTransform::AnchorReference() const {
    if (isRoot_) return {0, 0};
    ::Rect p = ParentRect();
    Vector2 pmin(p.x, p.y), psize(p.width, p.height);
    // The anchor box in the parent, and the pivot's place in it with a zero size delta.
    Vector2 boxMin = pmin + psize * anchorMin_;
    Vector2 boxSize = psize * (anchorMax_ - anchorMin_);
    return boxMin + boxSize * pivot_;
}

void RectTransform::Sync() {
    Transform* t = GetTransform();
    // Before the first Apply there is no written position to compare with, and the anchored
    // position must not be replaced by the Transform's initial one.
    if (!t || !applied_) return;
    Vector2 local(t->LocalPosition().x, t->LocalPosition().y);
    if (local != appliedLocal_) {
        // Uses the anchors and pivot in force when the Transform moved, which is why setters call
        // Sync before they assign. With a reference of 5 and a Transform moved to 25, the anchored
        // position becomes 20.
        anchoredPosition_ = local - AnchorReference();
        appliedLocal_ = local;
    }
}

Vector2 RectTransform::AnchoredPosition() {
    Sync();
    return anchoredPosition_;
}

void RectTransform::Apply() {
    Transform* t = GetTransform();
    if (!t) return;
    Sync();
    Vector2 local = AnchorReference() + anchoredPosition_;
    const Vector3& cur = t->LocalPosition();
    // Only x and y belong to the layout; z keeps whatever the Transform has.
    if (cur.x != local.x || cur.y != local.y) t->SetLocalPosition(Vector3(local.x, local.y, cur.z));
    appliedLocal_ = local;
    applied_ = true;
}

void RectTransform::ApplyRecursive() {
    Apply();
    Transform* t = GetTransform();
    if (!t) return;
    for (Transform* child : t->Children())
        if (RectTransform* rt = child->UiRect()) rt->ApplyRecursive();
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    // An equal value still goes through while nothing has been applied yet, so the first call
    // positions the object.
    if (v == anchorMin_ && applied_) return;
    Transform::MarkUiSizeChanged();
    Sync();
    anchorMin_ = v;
    ApplyRecursive();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    if (v == anchorMax_ && applied_) return;
    Transform::MarkUiSizeChanged();
    Sync();
    anchorMax_ = v;
    ApplyRecursive();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    if (min == anchorMin_ && max == anchorMax_ && applied_) return;
    Transform::MarkUiSizeChanged();
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyRecursive();
}
void RectTransform::SetPivot(const Vector2& v) {
    if (v == pivot_ && applied_) return;
    Transform::MarkUiSizeChanged();
    Sync();
    pivot_ = v;
    // The pivot leaves the size alone but shifts this rectangle's origin, and with it the
    // reference point of each child, so descendants are placed again.
    ApplyRecursive();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    if (v == sizeDelta_ && applied_) return;
    Transform::MarkUiSizeChanged();
    Sync();
    sizeDelta_ = v;
    ApplyRecursive();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    if (v != anchoredPosition_) Transform::MarkUiLayoutChanged();
    anchoredPosition_ = v;
    applied_ = true;
    // Recording the current position as the applied one makes the Sync inside Apply see no
    // difference; otherwise it could overwrite the new value.
    appliedLocal_ = Vector2(GetTransform()->LocalPosition());  // the new value wins over the Transform
    Apply();
}
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Sync();
    ::Rect p = ParentRect();
    float parentSize = axis == 0 ? p.width : p.height;
    float anchorSpan = axis == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
    float& delta = axis == 0 ? sizeDelta_.x : sizeDelta_.y;
    // Size() solved for the size delta: for a size of 300 in a parent of 800 with an anchor span
    // of 0.5, the delta is 300 - 400 = -100.
    const float wanted = size - parentSize * anchorSpan;
    if (delta != wanted) Transform::MarkUiSizeChanged();
    delta = wanted;
    ApplyRecursive();
}
void RectTransform::Set(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot,
                        const Vector2& anchoredPosition, const Vector2& sizeDelta) {
    // Pivot and anchored position do not enter Size(), so a change in them alone keeps the cached
    // sizes valid.
    if (anchorMin != anchorMin_ || anchorMax != anchorMax_ || sizeDelta != sizeDelta_ || !applied_)
        Transform::MarkUiSizeChanged();
    else if (pivot != pivot_ || anchoredPosition != anchoredPosition_)
        Transform::MarkUiLayoutChanged();
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    sizeDelta_ = sizeDelta;
    anchoredPosition_ = anchoredPosition;
    applied_ = true;
    appliedLocal_ = Vector2(GetTransform()->LocalPosition());
    ApplyRecursive();
}
void RectTransform::Stretch(float left, float bottom, float right, float top) {
    // Offsets inward from each side; the pivot stays where it is.
    Vector2 offsetMin(left, bottom), offsetMax(-right, -top);
    Vector2 sizeDelta = offsetMax - offsetMin;
    // With left 10, right 30 and pivot 0.5 the size delta is -40 and the anchored x is 10 - 20 =
    // -10.
    Vector2 anchored = offsetMin + sizeDelta * pivot_;
    Set({0, 0}, {1, 1}, pivot_, anchored, sizeDelta);
}

void RectTransform::SetRootSize(const Vector2& size) {
    // Becoming a root changes what Size() returns even when the stored size delta stays the same.
    if (!isRoot_) Transform::MarkUiSizeChanged();
    isRoot_ = true;
    if (sizeDelta_ == size) return;
    sizeDelta_ = size;
    Transform::MarkUiSizeChanged();
    Transform* t = GetTransform();
    if (!t) return;
    for (Transform* child : t->Children())
        if (RectTransform* rt = child->UiRect()) rt->ApplyRecursive();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    ::Rect r = Rect();
    const Transform* t = GetTransform();
    corners[0] = t->TransformPoint({r.x, r.y, 0});
    corners[1] = t->TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = t->TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = t->TransformPoint({r.x + r.width, r.y, 0});
}

Vector3 RectTransform::WorldPoint(const Vector2& n) const {
    ::Rect r = Rect();
    return GetTransform()->TransformPoint({r.x + r.width * n.x, r.y + r.height * n.y, 0});
}
