#pragma once
// The warning zone in front of the death line: a block entering it starts blinking.
#include "platform/scene/Component.h"

class PreDeathTrigger : public Component {
public:
    void OnTriggerEnter(Collider* other) override;
};
