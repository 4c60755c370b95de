#pragma once
// Sends an object back to whichever pool it came from, or destroys it.
class GameObject;

namespace PoolExtension {
// Calls ReturnToPool() of the object's poolable component; destroys the object when it has
// none. A null object is ignored.
void ReturnToPoolOrDestroy(GameObject* object);
}  // namespace PoolExtension
