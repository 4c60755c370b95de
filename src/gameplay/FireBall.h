#pragma once
// The stronger ball earned by the combo: an ordinary ball with its own settings and a fire effect.
#include "gameplay/CannonBall.h"

class ParticleSystem;

class FireBall : public CannonBall {
public:
    Ref<ParticleSystem> fireBallFx;

    const char* KindName() const override { return "FireBall"; }
    void Return() override;
};
