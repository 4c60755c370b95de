/*
 * Places the active UI children of an object in one left-to-right pass, anchoring each to the
 * top-left corner of the group's rectangle. The group registers itself on its RectTransform when
 * attached, and enabling or disabling it marks the UI layout as changed. A rebuild first fits its
 * own width if asked, then measures the inner area, then sets the children.
 */
#include "platform/ui/Layout.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace {
// Null means the child is skipped, taking neither width nor spacing.
RectTransform* LayoutChild(Transform* t) {
    GameObject* go = t->GetGameObject();
    if (!go->ActiveSelf()) return nullptr;
    return t->UiRect();
}
}  // namespace

void HorizontalLayoutGroup::OnAttached() {
    // The first group attached keeps the slot; the destructor clears it only if it still holds
    // this group.
    if (RectTransform* rt = GetTransform()->UiRect())
        if (!rt->LayoutGroup()) rt->SetLayoutGroup(this);
}
void HorizontalLayoutGroup::OnEnable() { Transform::MarkUiLayoutChanged(); }
void HorizontalLayoutGroup::OnDisable() { Transform::MarkUiLayoutChanged(); }
HorizontalLayoutGroup::~HorizontalLayoutGroup() {
    if (!GetGameObject()) return;
    if (RectTransform* rt = GetTransform()->UiRect())
        if (rt->LayoutGroup() == this) rt->SetLayoutGroup(nullptr);
}

float HorizontalLayoutGroup::ChildWidth(RectTransform* child, float share) const {
    // Both flags are needed to stretch a child; otherwise it keeps its own width.
    if (childControlWidth && childForceExpandWidth) return share;
    return child->Size().x;
}

float HorizontalLayoutGroup::ContentWidth() const {
    Transform* t = GetTransform();
    float width = paddingLeft + paddingRight;
    int n = 0;
    for (Transform* c : t->Children())
        if (RectTransform* rt = LayoutChild(c)) {
            width += rt->Size().x;
            ++n;
        }
    if (n > 1) width += spacing * float(n - 1);
    return width;
}

void HorizontalLayoutGroup::RebuildImmediate() {
    RectTransform* self = GetTransform()->UiRect();
    Transform* t = GetTransform();
    if (!self || !t) return;
    int n = 0;
    for (Transform* c : t->Children())
        if (LayoutChild(c)) ++n;
    // Must run before the rectangle is read below. Skipped when children share the width, since
    // their widths then come from this rectangle.
    if (fitWidthToContent && !(childControlWidth && childForceExpandWidth))
        self->SetSizeWithCurrentAnchors(0, ContentWidth());
    Rect own = self->Rect();
    float innerWidth = own.width - paddingLeft - paddingRight;
    float innerHeight = own.height - paddingTop - paddingBottom;
    // An inner width of 320 with three children and spacing 10 gives (320 - 20) / 3 = 100 each.
    float share = n > 0 ? (innerWidth - spacing * float(n > 1 ? n - 1 : 0)) / float(n) : 0;
    if (share < 0) share = 0;
    int row = static_cast<int>(childAlignment) / 3;  // 0 upper, 1 middle, 2 lower
    float x = paddingLeft;
    for (Transform* c : t->Children()) {
        RectTransform* rt = LayoutChild(c);
        if (!rt) continue;
        float w = ChildWidth(rt, share);
        float h = (childControlHeight && childForceExpandHeight) ? innerHeight : rt->Size().y;
        float free = innerHeight - h;
        float yOffset = row == 0 ? 0 : (row == 1 ? free * 0.5f : free);
        Vector2 pivot = rt->Pivot();
        // Positions the pivot, with y negative going down. At x 10, width 100, height 40, a
        // centred pivot, top padding 5 and no row offset, this gives (60, -25).
        Vector2 pos(x + w * pivot.x, -(paddingTop + yOffset) - h * (1 - pivot.y));
        rt->Set({0, 1}, {0, 1}, pivot, pos, {w, h});
        x += w + spacing;
    }
}
