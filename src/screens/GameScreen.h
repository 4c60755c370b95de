#pragma once
// The full screen over the level while it is played: its pointer input is republished as three
// class-wide drag events (screen pixels, z = 0) that the level listens to.
#include "platform/core/Event.h"
#include "platform/math/Math.h"

class GameScreen {
public:
    static inline Event<Vector3> OnBeginDragPosition;
    static inline Event<Vector3> OnPositionChange;
    static inline Event<Vector3> OnEndDragPosition;
};
