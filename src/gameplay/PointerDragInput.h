#pragma once
// Turns pointer presses, moves and releases (screen pixels, origin bottom-left) into the game
// screen's three drag events, the way the screen's pointer handlers do: a press that moves past
// the drag threshold begins a drag (begin, then the move), later moves continue it, the release
// ends it; a press released without becoming a drag is a tap, which raises only the end event.
// Nothing passes while the screen manager blocks UI input.
#include "platform/math/Math.h"

class PointerDragInput {
public:
    static constexpr float DragThreshold = 10;  // pixels

    void Press(const Vector2& position);
    void Move(const Vector2& position);
    void Release(const Vector2& position);

    bool IsPressed() const { return pressed_; }
    bool IsDragging() const { return dragging_; }

    // Whether UI input is on (no sender blocks it).
    static bool InputEnabled();

private:
    bool pressed_ = false;
    bool dragging_ = false;
    Vector2 pressPosition_{0, 0};
};
