/*
 * Switches game objects on or off, passing over a null pointer.
 */
#include "util/CommonUtility.h"

#include "platform/scene/GameObject.h"

void CommonUtility::SetObjectActive(GameObject* object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}
