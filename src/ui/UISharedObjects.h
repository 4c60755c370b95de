#pragma once
// The coin and gem counters of a screen, filled from the player's statistics at start.
#include "platform/scene/Component.h"
#include "ui/UIValueCounter.h"

class UISharedObjects : public Component {
public:
    Ref<UIValueCounter> coinsCounter;
    Ref<UIValueCounter> gemsCounter;

    UIValueCounter* CoinsCounter() const { return coinsCounter.Get(); }
    UIValueCounter* GemsCounter() const { return gemsCounter.Get(); }

    void Start() override;
};
