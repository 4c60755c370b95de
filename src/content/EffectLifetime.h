#pragma once
// Removes a one-shot effect's object once its particles are over.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

class EffectLifetime : public Component {
public:
    float seconds = 1;

    void Update() override {
        age_ += Time::DeltaTime();
        if (age_ >= seconds) Destroy(GetGameObject());
    }

private:
    float age_ = 0;
};
