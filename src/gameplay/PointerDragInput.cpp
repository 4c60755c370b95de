#include "gameplay/PointerDragInput.h"

#include "screens/GameScreen.h"
#include "ui/UiManager.h"

bool PointerDragInput::InputEnabled() {
    UiManager* ui = UiManager::InstanceIfExist();
    return (!ui || ui->IsInputEnabled()) && GameScreen::PlayInputEnabled();
}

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
        if (glm::length(position - pressPosition_) < DragThreshold) return;
        dragging_ = true;
        GameScreen::OnBeginDragPosition.Raise(p);
    }
    GameScreen::OnPositionChange.Raise(p);
}

void PointerDragInput::Release(const Vector2& position) {
    if (!pressed_) return;
    bool wasPressed = pressed_;
    pressed_ = dragging_ = false;
    if (!wasPressed || !InputEnabled()) return;
    GameScreen::OnEndDragPosition.Raise(Vector3(position.x, position.y, 0));
}
