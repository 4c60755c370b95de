#pragma once
// Scene queries and world settings: ray and sphere casts against a layer mask, gravity and the
// layer collision matrix. Queries need a running PhysicsWorld (they find nothing without one)
// and see the world as of the last physics step or sync.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // of the surface hit, pointing back toward the ray's origin side
    float distance = 0;       // from the origin along the ray
    Collider* collider = nullptr;

    Rigidbody* GetRigidbody() const;
    Transform* GetTransform() const;
};

enum class QueryTriggerInteraction {
    Ignore = 0,  // triggers are never hit (the default)
    Collide = 1,
};

namespace Physics {
inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);  // everything but "Ignore Raycast"
inline constexpr float Infinity = 3.0e38f;

// The nearest collider that the ray meets within `maxDistance`; `direction` need not be unit
// (a zero direction hits nothing). Colliders whose object's layer is not in `layerMask` and
// colliders of bodies that detect no collisions are skipped.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
             uint32_t layerMask = DefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
             uint32_t layerMask = DefaultRaycastLayers);
// Every collider the ray meets, nearest first; returns the count.
int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
               float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
// Sweeps a sphere of `radius` from `origin` along `direction`; the first collider it touches.
// Colliders the sphere overlaps at its start are not reported.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
// Colliders whose shape overlaps the sphere; returns the count.
int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask = AllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

Vector3 Gravity();
void SetGravity(const Vector3& g);

// The layer collision matrix: pairs of layers that neither collide nor trigger.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
bool GetIgnoreLayerCollision(int layer1, int layer2);
// Layers that `layer` meets, as a mask.
uint32_t LayerCollisionMask(int layer);

// Debris layers: bodies on them are simulated in a world of their own, beside the game's, so
// however many there are and whatever they do, the game's bodies, contacts and queries come out
// the same. Static solid colliders whose layer meets a debris layer are copied into that world
// (floors and walls debris lands on). Debris meets only those and other debris; queries do not
// see it; its own contact events still arrive.
void SetDebrisLayer(int layer, bool debris = true);
bool IsDebrisLayer(int layer);
uint32_t DebrisLayerMask();

// Loads `settings/Physics.json` from the content folder (see docs/physics.md): named layers,
// gravity, the ignored layer pairs and the debris layers. Returns false (with the file and field logged) on a
// malformed file; a missing file leaves the defaults and returns true.
bool LoadSettings(const std::string& relativePath = "settings/Physics.json");
// Back to defaults: gravity (0, -9.81, 0), every layer meets every layer, no debris layer.
void ResetSettings();
}  // namespace Physics
