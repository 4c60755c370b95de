#include "shop/preview/PreviewTurntable.h"

#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

void PreviewTurntable::Update() {
    Transform* t = GetTransform();
    t->SetLocalRotation(Quat::Euler(0, degreesPerSecond * Time::UnscaledDeltaTime(), 0) * t->LocalRotation());
}
