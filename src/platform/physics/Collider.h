#pragma once
// Colliders: the shapes physics sees. A collider belongs to the nearest Rigidbody on its object
// or above it (`AttachedRigidbody`); without one it is static. A trigger takes part in no
// collision response and reports OnTriggerEnter / OnTriggerExit instead.
//
// Which pairs report what (at least one side needs a Rigidbody, kinematic or not):
//   solid vs solid   -> OnCollisionEnter / OnCollisionExit on both objects
//   trigger vs any   -> OnTriggerEnter / OnTriggerExit on both objects
//   static vs static -> nothing
// The layer collision matrix (Physics::IgnoreLayerCollision) filters every pair.
#include <cstdint>
#include <memory>

#include "platform/math/Math.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

class Rigidbody;
struct PhysicsShapeState;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsEngineComponent() const override { return true; }
    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // A trigger volume: no collision response; reports trigger enter and exit.
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The body it moves with: the nearest Rigidbody on its object or a parent; null if static.
    Rigidbody* AttachedRigidbody() const;
    // World-space axis-aligned bounds of the shape (from its transform, whether or not a physics
    // world runs).
    virtual Bounds GetBounds() const = 0;
    // The point of the shape nearest to `p` (approximate for hulls: their bounds).
    virtual Vector3 ClosestPoint(const Vector3& p) const;

    // Engine side: bumped whenever the shape's definition changes, so the world rebuilds it.
    uint32_t ShapeVersion() const { return shapeVersion_; }
    // Creation order, for a deterministic order of contact events.
    uint64_t Serial() const { return serial_; }
    PhysicsShapeState* BackendState() const { return state_; }
    void SetBackendState(PhysicsShapeState* state) { state_ = state; }
    // Its slot in PhysicsRegistry's list while enabled.
    size_t& RegistrySlot() { return registrySlot_; }

protected:
    void ShapeChanged() { ++shapeVersion_; }

private:
    size_t registrySlot_ = SIZE_MAX;
    bool isTrigger_ = false;
    uint32_t shapeVersion_ = 1;
    uint64_t serial_ = 0;
    PhysicsShapeState* state_ = nullptr;
};

// A box, `size` in the object's local units, centred at `center` (local).
class BoxCollider : public Collider {
public:
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& c);
    const Vector3& Size() const { return size_; }
    void SetSize(const Vector3& s);
    Bounds GetBounds() const override;
    Vector3 ClosestPoint(const Vector3& p) const override;

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

// A sphere of `radius` (scaled by the largest axis of the object's scale) around `center`.
class SphereCollider : public Collider {
public:
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& c);
    float Radius() const { return radius_; }
    void SetRadius(float r);
    // The radius in world units.
    float WorldRadius() const;
    Bounds GetBounds() const override;
    Vector3 ClosestPoint(const Vector3& p) const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

// Endless ground: the plane through the object's position facing its up axis, solid below. Much
// cheaper for bodies resting on it than a big box. Static or trigger only: on a Rigidbody it
// collides with nothing (with one warning).
class PlaneCollider : public Collider {
public:
    Vector3 Normal() const;
    // Everything; an endless plane has no finite box.
    Bounds GetBounds() const override;
    // `p` itself below the plane, else its foot on the plane.
    Vector3 ClosestPoint(const Vector3& p) const override;
};

// The convex hull of a mesh's vertices (always convex: concave meshes are hulled). With no
// mesh set it uses the MeshFilter's mesh on the same object when the world first builds it.
class MeshCollider : public Collider {
public:
    const MeshPtr& SharedMesh() const { return mesh_; }
    void SetSharedMesh(MeshPtr mesh);
    // Kept for authored data: every mesh collider is convex.
    bool Convex() const { return true; }
    // Collision margin of the hull, in local units (Bullet rounds hull edges by it).
    float Margin() const { return margin_; }
    void SetMargin(float m);
    // On (the default): the hull is reduced to its corners when it is built. Off: the points are
    // taken as they are (for a caller that already passes few points; inner ones do no harm).
    bool OptimizeHull() const { return optimizeHull_; }
    void SetOptimizeHull(bool optimize);
    Bounds GetBounds() const override;

    // The mesh it hulls: its own, or the MeshFilter's.
    MeshPtr EffectiveMesh() const;

private:
    MeshPtr mesh_;
    float margin_ = 0.01f;
    bool optimizeHull_ = true;
};
