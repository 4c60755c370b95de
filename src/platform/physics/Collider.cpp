/*
 * Collision shapes for game objects: box, sphere, endless plane and mesh. The lifecycle hooks hand
 * each collider to PhysicsRegistry, and the setters call ShapeChanged after storing a new value.
 * Bounds and closest points are worked out from the current transform on request rather than
 * cached, and shapes without a transform are treated as if local space were world space.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace {
Bounds TransformedBounds(const Transform* t, const Bounds& local) {
    // Starts as a point at the transformed centre, because a default box would drag the world
    // origin in.
    Bounds world(t->TransformPoint(local.center), Vector3(0));
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z, so i = 5 is (+x, -y, +z). All eight
        // corners are needed since rotation can make any of them the extreme.
        Vector3 corner = local.center + Vector3((i & 1) ? local.extents.x : -local.extents.x,
                                                (i & 2) ? local.extents.y : -local.extents.y,
                                                (i & 4) ? local.extents.z : -local.extents.z);
        world.Encapsulate(t->TransformPoint(corner));
    }
    return world;
}
}  // namespace

Collider::Collider() : serial_(PhysicsRegistry::NextSerial()) {}

Collider::~Collider() {
    // OnDestroy also calls Forget, so this covers a collider destroyed while state_ is still set.
    if (state_) PhysicsRegistry::Forget(this);
}

void Collider::OnAttached() { PhysicsRegistry::Prepare(this); }
void Collider::OnEnable() { PhysicsRegistry::Enable(this); }
void Collider::OnDisable() { PhysicsRegistry::Disable(this); }
void Collider::OnDestroy() { PhysicsRegistry::Forget(this); }

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
    // Unlike the shape setters below, changing the trigger flag also marks the registry's
    // structure as changed.
    PhysicsRegistry::MarkStructureChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    // As GetComponentInParent<Rigidbody>(): the first live one on this object or above it.
    GameObject* o = GetGameObject();
    for (const Transform* t = o ? o->GetTransform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->GetGameObject()->Components())
            if (c->IsLiveRigidbody()) return static_cast<Rigidbody*>(c.get());
    return nullptr;
}

// The default uses the world-aligned box, which is only approximate for rotated or round shapes.
Vector3 Collider::ClosestPoint(const Vector3& p) const { return GetBounds().ClosestPoint(p); }

void BoxCollider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& s) {
    // A negative size would put Min() above Max() and break the clamping in ClosestPoint.
    size_ = glm::abs(s);
    ShapeChanged();
}

Bounds BoxCollider::GetBounds() const {
    const Transform* t = GetTransform();
    if (!t) return Bounds(center_, size_);
    return TransformedBounds(t, Bounds(center_, size_));
}

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
    const Transform* t = GetTransform();
    if (!t) return Bounds(center_, size_).ClosestPoint(p);
    // In the box's own (unscaled) axes.
    Vector3 local = t->InverseTransformPoint(p);
    // Clamping in local space follows the box's rotation. With centre 0 and size 2, local (3, 0.5,
    // 0) becomes (1, 0.5, 0).
    Vector3 clamped = Bounds(center_, size_).ClosestPoint(local);
    return t->TransformPoint(clamped);
}

void SphereCollider::SetCenter(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    radius_ = std::fabs(r);
    ShapeChanged();
}

float SphereCollider::WorldRadius() const {
    const Transform* t = GetTransform();
    if (!t) return radius_;
    Vector3 s = glm::abs(t->LossyScale());
    // The largest axis scale keeps the shape a sphere: radius 0.5 under scale (1, -3, 2) gives
    // 1.5.
    return radius_ * std::max(s.x, std::max(s.y, s.z));
}

Bounds SphereCollider::GetBounds() const {
    const Transform* t = GetTransform();
    Vector3 c = t ? t->TransformPoint(center_) : center_;
    // Bounds takes a full size, hence the diameter.
    return Bounds(c, Vector3(WorldRadius() * 2));
}

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
    const Transform* t = GetTransform();
    Vector3 c = t ? t->TransformPoint(center_) : center_;
    Vector3 d = p - c;
    float r = WorldRadius();
    float len = glm::length(d);
    if (len <= r) return p;
    // Here len exceeds r, which is never negative, so the division is never by zero. Radius 2 and
    // a point 5 away scale d by 0.4.
    return c + d * (r / len);
}

Vector3 PlaneCollider::Normal() const {
    const Transform* t = GetTransform();
    return t ? t->Up() : Vec3::Up;
}

Bounds PlaneCollider::GetBounds() const {
    // Huge but finite, so that sums such as centre plus extents do not become infinite. The box
    // ignores the transform.
    constexpr float Endless = 1e18f;
    return Bounds(Vector3(0), Vector3(Endless));
}

Vector3 PlaneCollider::ClosestPoint(const Vector3& p) const {
    const Transform* t = GetTransform();
    const Vector3 origin = t ? t->Position() : Vector3(0);
    const Vector3 n = Normal();
    const float height = glm::dot(p - origin, n);
    // Everything at or below the surface counts as inside and is returned unchanged.
    return height <= 0 ? p : p - n * height;
}

void MeshCollider::SetSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetMargin(float m) {
    margin_ = std::max(0.0f, m);
    ShapeChanged();
}

void MeshCollider::SetOptimizeHull(bool optimize) {
    optimizeHull_ = optimize;
    ShapeChanged();
}

// An assigned mesh wins over the MeshFilter's. The result can be null, so callers must check it.
MeshPtr MeshCollider::EffectiveMesh() const {
    if (mesh_) return mesh_;
    if (auto* filter = GetComponent<MeshFilter>()) return filter->mesh;
    return nullptr;
}

Bounds MeshCollider::GetBounds() const {
    MeshPtr mesh = EffectiveMesh();
    const Transform* t = GetTransform();
    if (!mesh || mesh->vertices.empty()) return Bounds(t ? t->Position() : Vector3(0), Vector3(0));
    // Seeding from the first vertex keeps the origin out of the box. Each call scans every vertex,
    // and margin_ is not added.
    Vector3 mn = mesh->vertices[0], mx = mesh->vertices[0];
    for (const Vector3& v : mesh->vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    Bounds local;
    local.SetMinMax(mn, mx);
    return t ? TransformedBounds(t, local) : local;
}
