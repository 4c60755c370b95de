/*
 * Yaws the object a little each frame: full turns add to the current rotation, while a swing is
 * recomputed from the pose saved in Start.
 */
#include "shop/preview/PreviewTurntable.h"

#include <cmath>

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

void PreviewTurntable::Start() { start_ = GetTransform()->LocalRotation(); }

void PreviewTurntable::Update() {
    Transform* t = GetTransform();
    float dt = Time::UnscaledDeltaTime();
    if (swingDegrees > 0) {
        // angle = swing * sin(phase): the top speed swing * dphase/dt is degreesPerSecond.
        phase_ = std::fmod(phase_ + dt * degreesPerSecond / swingDegrees, 2 * Mathf::PI);
        // Building on start_ avoids drift; 38 degrees at 30 per second swings there and back in
        // about 8 seconds.
        t->SetLocalRotation(Quat::Euler(0, swingDegrees * std::sin(phase_), 0) * start_);
        return;
    }
    t->SetLocalRotation(Quat::Euler(0, degreesPerSecond * dt, 0) * t->LocalRotation());
}
