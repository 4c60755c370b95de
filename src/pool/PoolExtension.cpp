/*
 * Looks the component up by its interface, so the caller need not know which kind of pool the
 * object came from.
 */
#include "pool/PoolExtension.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "pool/IPoolable.h"

namespace PoolExtension {

void ReturnToPoolOrDestroy(GameObject* object) {
    if (!object) return;
    if (IPoolableComponent* poolable = object->GetComponent<IPoolableComponent>()) {
        poolable->ReturnToPool();
        return;
    }
    Destroy(object);
}

}  // namespace PoolExtension
