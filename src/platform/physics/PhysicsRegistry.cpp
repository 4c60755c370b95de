/*
 * Holds the process-wide lists of enabled colliders and bodies, together with a version that
 * changes with them. Components add and remove themselves here; removals are also passed to the
 * current world's backend, while additions are left to be found through the lists and version.
 */
#include "platform/physics/PhysicsRegistry.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/bullet/BulletBackend.h"

namespace {
struct Lists {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    uint32_t version = 1;
    uint64_t serial = 0;
};
Lists& L() {
    static Lists lists;
    return lists;
}
// Keeps the order of the remaining items; an item that is not in the list is ignored, so disabling
// twice is harmless to the list.
template <class T>
void Erase(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}
// Does not sync transforms, so it can be called while a component is being taken down.
BulletBackend* Backend() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? &w->Backend() : nullptr;
}
}  // namespace

namespace PhysicsRegistry {
void Enable(Collider* c) {
    auto& l = L();
    // A repeated enable adds no second entry, though the version still moves.
    if (std::find(l.colliders.begin(), l.colliders.end(), c) == l.colliders.end()) l.colliders.push_back(c);
    ++l.version;
}
void Disable(Collider* c) {
    Erase(L().colliders, c);
    ++L().version;
    if (BulletBackend* b = Backend()) b->OnColliderDisabled(c);
}
void Forget(Collider* c) {
    // Disabling first takes the pointer out of the list before the backend drops its state for it.
    Disable(c);
    if (BulletBackend* b = Backend()) b->OnColliderDestroyed(c);
}
void Enable(Rigidbody* body) {
    auto& l = L();
    if (std::find(l.bodies.begin(), l.bodies.end(), body) == l.bodies.end()) l.bodies.push_back(body);
    ++l.version;
}
void Disable(Rigidbody* body) {
    Erase(L().bodies, body);
    ++L().version;
    if (BulletBackend* b = Backend()) b->OnBodyDisabled(body);
}
void Forget(Rigidbody* body) {
    Disable(body);
    if (BulletBackend* b = Backend()) b->OnBodyDestroyed(body);
}
void MarkStructureChanged() { ++L().version; }
const std::vector<Collider*>& Colliders() { return L().colliders; }
const std::vector<Rigidbody*>& Bodies() { return L().bodies; }
uint32_t StructureVersion() { return L().version; }
// Increments before returning, so the first serial is 1.
uint64_t NextSerial() { return ++L().serial; }
}  // namespace PhysicsRegistry
