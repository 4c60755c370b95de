#pragma once
// Engine side: the enabled colliders and bodies the physics world sees, and the calls that tell
// the current world about components leaving it.
#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;

namespace PhysicsRegistry {
// A new collider or body gets its backend state at once (when a world is current), so that
// one first enabled mid-level (a pooled piece, a split half) costs the world no allocation.
void Prepare(Collider* c);
void Prepare(Rigidbody* b);
void Enable(Collider* c);
void Disable(Collider* c);
void Forget(Collider* c);  // destroyed: drop its backend state
void Enable(Rigidbody* b);
void Disable(Rigidbody* b);
void Forget(Rigidbody* b);
// A body's or collider's settings changed in a way the world must rebuild for.
void MarkStructureChanged();

const std::vector<Collider*>& Colliders();
const std::vector<Rigidbody*>& Bodies();
// Bumped whenever the sets above change or a structure change is marked.
uint32_t StructureVersion();
// Creation order of colliders: a stable sort key for deterministic event order.
uint64_t NextSerial();
}  // namespace PhysicsRegistry
