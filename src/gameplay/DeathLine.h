#pragma once
// The line that loses the level: whatever enters its trigger volume raises OnDeath.
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

class DeathLine : public Component {
public:
    static inline Event<> OnDeath;

    void OnTriggerEnter(Collider* other) override;
};
