#pragma once
// Turns its object about the vertical axis in real time (whatever the game's time scale): full
// turns at a steady speed, or, with a swing, back and forth by up to that many degrees either
// side of where it started (a cannon keeps its barrel in view).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class PreviewTurntable : public Component {
public:
    float degreesPerSecond = 40;  // the speed of a full turn, or the swing's top speed
    float swingDegrees = 0;       // 0: full turns

    void Start() override;
    void Update() override;

private:
    Quaternion start_{1, 0, 0, 0};
    float phase_ = 0;
};
