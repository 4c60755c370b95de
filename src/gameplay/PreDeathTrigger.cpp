/*
 * Makes a block that enters the trigger blink, and ignores colliders whose object has no
 * CubeObject.
 */
#include "gameplay/PreDeathTrigger.h"

#include "gameplay/CubeObject.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

void PreDeathTrigger::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (CubeObject* cube = other->GetGameObject()->GetComponent<CubeObject>()) cube->CubeBlink();
}
