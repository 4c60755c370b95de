#include "platform/physics/PhysicsRegistry.h"

#include <cstdint>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletBackend.h"

namespace {
// The enabled colliders and bodies in enabling order. Each knows its slot (RegistrySlot); a
// disabled one leaves a null slot, and a list is compacted, keeping the order, when it is next
// read: enabling or disabling n of them costs O(n), not O(n^2).
template <class T>
struct Registered {
    std::vector<T*> items;
    size_t holes = 0;

    void Add(T* item) {
        size_t& slot = item->RegistrySlot();
        if (slot < items.size() && items[slot] == item) return;
        slot = items.size();
        items.push_back(item);
    }
    // Room for `count` enabled at once.
    void MakeRoom(size_t count) {
        if (items.capacity() < count) items.reserve(2 * count);
    }
    void Remove(T* item) {
        size_t& slot = item->RegistrySlot();
        if (slot < items.size() && items[slot] == item) {
            items[slot] = nullptr;
            ++holes;
        }
        slot = SIZE_MAX;
    }
    const std::vector<T*>& Read() {
        if (holes == 0) return items;
        size_t out = 0;
        for (T* item : items) {
            if (!item) continue;
            item->RegistrySlot() = out;
            items[out++] = item;
        }
        items.resize(out);
        holes = 0;
        return items;
    }
};

struct Lists {
    Registered<Collider> colliders;
    Registered<Rigidbody> bodies;
    uint32_t version = 1;
    uint64_t serial = 0;
};
Lists& L() {
    static Lists lists;
    return lists;
}
BulletBackend* Backend() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? &w->Backend() : nullptr;
}
}  // namespace

namespace PhysicsRegistry {
// Every collider or body with a backend state may be enabled at once: room for them all.
void Prepare(Collider* c) {
    if (BulletBackend* b = Backend()) {
        b->Prepare(c);
        L().colliders.MakeRoom(b->ShapeStateCount());
    }
}
void Prepare(Rigidbody* body) {
    if (BulletBackend* b = Backend()) {
        b->Prepare(body);
        L().bodies.MakeRoom(b->BodyStateCount());
    }
}
void Enable(Collider* c) {
    auto& l = L();
    l.colliders.Add(c);
    ++l.version;
}
void Disable(Collider* c) {
    L().colliders.Remove(c);
    ++L().version;
    if (BulletBackend* b = Backend()) b->OnColliderDisabled(c);
}
void Forget(Collider* c) {
    Disable(c);
    if (BulletBackend* b = Backend()) b->OnColliderDestroyed(c);
}
void Enable(Rigidbody* body) {
    auto& l = L();
    l.bodies.Add(body);
    ++l.version;
}
void Disable(Rigidbody* body) {
    L().bodies.Remove(body);
    ++L().version;
    if (BulletBackend* b = Backend()) b->OnBodyDisabled(body);
}
void Forget(Rigidbody* body) {
    Disable(body);
    if (BulletBackend* b = Backend()) b->OnBodyDestroyed(body);
}
void MarkStructureChanged() { ++L().version; }
const std::vector<Collider*>& Colliders() { return L().colliders.Read(); }
const std::vector<Rigidbody*>& Bodies() { return L().bodies.Read(); }
uint32_t StructureVersion() { return L().version; }
uint64_t NextSerial() { return ++L().serial; }
}  // namespace PhysicsRegistry
