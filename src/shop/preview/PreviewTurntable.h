#pragma once
// Turns its object about the vertical axis at a steady speed in real time, so a model on it
// shows every side while the shop is open (whatever the game's time scale).
#include "platform/scene/Component.h"

class PreviewTurntable : public Component {
public:
    float degreesPerSecond = 40;
    void Update() override;
};
