/*
 * Keeps press and hover flags from pointer events and combines them with the interactable switch
 * and the canvas groups above into a tint for the target graphic. Buttons and toggles pass the
 * same interactable check before a click raises the shared event and then their own.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    isPointerDown_ = false;
    isPointerInside_ = false;
    UpdateTint();
}

// Switching interactable, here or on a group above, sends this control no event, so the tint is
// worked out again each frame.
void Selectable::LateUpdate() { UpdateTint(); }

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = GetTransform(); t; t = t->Parent()) {
        auto* g = t->GetGameObject()->ComponentOfKind<CanvasGroup>(Component::Kind::CanvasGroup);
        if (g && g->IsActiveAndEnabled()) {
            if (!g->interactable) return false;
            // This group's own switch has been checked by now; only the groups above it are
            // skipped.
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

bool Selectable::IsPressed() const { return IsActiveAndEnabled() && isPointerDown_ && isPointerInside_; }

void Selectable::UpdateTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed, so a control switched off while held shows the disabled colour.
    if (!IsInteractable())
        g->transitionTint = disabledColor;
    else if (IsPressed())
        g->transitionTint = pressedColor;
    else
        g->transitionTint = normalColor;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    isPointerDown_ = true;
    isPointerInside_ = true;  // a press starts over the control
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    UpdateTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnAnyClick.Raise(this);
    onClick.Invoke();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on, bool notify) {
    // Setting the current value notifies nobody, so a listener that writes the same value back
    // does not start a loop.
    if (on == isOn_) return;
    isOn_ = on;
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnAnyClick.Raise(this);
    SetIsOn(!isOn_);
}
