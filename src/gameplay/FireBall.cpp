/*
 * Stops the fire effect, then returns the ball as CannonBall does.
 */
#include "gameplay/FireBall.h"

#include "platform/render/ParticleSystem.h"

void FireBall::Return() {
    if (ParticleSystem* fx = fireBallFx.Get()) fx->Stop(true);
    CannonBall::Return();
}
