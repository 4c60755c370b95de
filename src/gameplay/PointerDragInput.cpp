/*
 * Tracks one pointer gesture through Press, Move and Release and raises PlayInput's drag events,
 * checking at each stage that input is on.
 */
#include "gameplay/PointerDragInput.h"

#include "gameplay/PlayInput.h"

bool PointerDragInput::InputEnabled() { return PlayInput::InterfaceOpen() && PlayInput::Enabled(); }

void PointerDragInput::Press(const Vector2& position) {
    if (!InputEnabled()) return;
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = position;
}

void PointerDragInput::Move(const Vector2& position) {
    if (!pressed_) return;
    if (!InputEnabled()) {  // the dispatcher went off: the gesture is lost
        pressed_ = dragging_ = false;
        return;
    }
    Vector3 p(position.x, position.y, 0);
    if (!dragging_) {
        // Distance is measured from the press point, not the last move, so slow drags still add up
        // to the threshold.
        if (glm::length(position - pressPosition_) < DragThreshold) return;
        dragging_ = true;
        PlayInput::OnBeginDragPosition.Raise(p);
    }
    PlayInput::OnPositionChange.Raise(p);
}

void PointerDragInput::Release(const Vector2& position) {
    if (!pressed_) return;
    bool wasPressed = pressed_;
    // Cleared before the input check, so a release while input is off ends the gesture without an
    // end event.
    pressed_ = dragging_ = false;
    if (!wasPressed || !InputEnabled()) return;
    PlayInput::OnEndDragPosition.Raise(Vector3(position.x, position.y, 0));
}
