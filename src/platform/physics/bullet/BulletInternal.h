#pragma once
// Shared by the Bullet backend's sources only: conversions, the constants of touching and
// sweeping, poses of bodies with a centre of mass, and the broadphase bounds of boxes and spheres.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletAllocator.h"
#include "platform/physics/bullet/BulletBackend.h"
#include "platform/physics/bullet/ScaledHull.h"
#include "platform/scene/GameObject.h"

namespace {
// Shapes closer than this count as touching (the contact offset).
constexpr float kTouchDistance = 0.01f;
// A swept body stops this far in front of the surface it meets: inside the contact offset, so
// the contact is certain, and clear of it, so the next sweep does not start overlapping. A
// compound only reports children whose bounds overlap, so it stops just inside instead.
constexpr float kSweepSkin = 0.002f;
constexpr float kCompoundSweepSkin = -0.001f;
constexpr float kMinScale = 1e-4f;
constexpr float kMaxQueryDistance = 1e5f;

inline btVector3 B(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 G(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion B(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion G(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

inline PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
}

[[gnu::always_inline]] inline Vector3 ClampScale(Vector3 s) {
    s = glm::abs(s);
    return glm::max(s, Vector3(kMinScale));
}

inline btTransform PoseOf(const Transform* t) { return btTransform(B(t->Rotation()), B(t->Position())); }

// The Bullet body's pose for an object pose, and back: the body sits at the centre of mass.
[[gnu::always_inline]] inline btTransform BodyPose(const PhysicsBodyState& s, const btTransform& object) {
    if (!s.hasCom) return object;
    return btTransform(object.getBasis(), object.getOrigin() + object.getBasis() * s.com);
}

inline btTransform ObjectPose(const PhysicsBodyState& s, const btTransform& body) {
    if (!s.hasCom) return body;
    return btTransform(body.getBasis(), body.getOrigin() - body.getBasis() * s.com);
}

[[gnu::always_inline]] inline bool Same(const Vector3& a, const Vector3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-6f)));
}

// The bounds of a box or a sphere in a pose, as the shape's getAabb works them out.
[[gnu::always_inline]] inline bool ShapeBounds(const btCollisionShape* shape, const btTransform& t, btVector3& lo,
                                               btVector3& hi) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();  // its margin
            const btVector3 extent(r, r, r);
            lo = t.getOrigin() - extent;
            hi = t.getOrigin() + extent;
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(shape);
            btTransformAabb(box->getHalfExtentsWithoutMargin(), box->btConvexInternalShape::getMargin(), t, lo, hi);
            return true;
        }
        default:
            return false;
    }
}

// Bullet's updateSingleAabb for an object in `world`: the same bounds handed to the broadphase,
// worked out here for boxes and spheres (most bodies the sync moves: balls, blocks) instead of
// through the shape's virtual getAabb and the world's own checks.
inline void RenewBounds(btCollisionWorld& world, btCollisionObject* o) {
    btVector3 lo, hi;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!ShapeBounds(shape, o->getWorldTransform(), lo, hi)) {
        world.updateSingleAabb(o);
        return;
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    if (world.getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !o->isStaticOrKinematicObject()) {
        // A moving body's bounds also hold where it stood before the step.
        btVector3 lo2, hi2;
        ShapeBounds(shape, o->getInterpolationWorldTransform(), lo2, hi2);
        lo.setMin(lo2 - threshold);
        hi.setMax(hi2 + threshold);
    }
    if (!o->isStaticObject() && (hi - lo).length2() >= btScalar(1e12)) {
        world.updateSingleAabb(o);  // Bullet takes it out of play, with a warning
        return;
    }
    world.getBroadphase()->setAabb(o->getBroadphaseHandle(), lo, hi, world.getDispatcher());
}

// After a body's shapes changed in its world: its pose follows a centre of mass that moved, and
// its bounds are renewed.
inline void AfterShapeChange(PhysicsBodyState& s, const Transform* t, bool comMoved) {
    if (comMoved) {
        const btTransform pose = BodyPose(s, PoseOf(t));
        s.rb->setWorldTransform(pose);
        s.rb->setInterpolationWorldTransform(pose);
    }
    RenewBounds(*s.world, s.rb.get());
}

struct SweepClosest : btCollisionWorld::ClosestConvexResultCallback {
    SweepClosest(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    btScalar Record(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace, Collider* c) {
        collider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    Collider* collider = nullptr;
};
// Scale and offset of a shape for a given world scale.
// By the shape's type (BuildShape made it from the collider's): a cast per call cost more than
// the scaling of a box.
inline void ApplyScale(btCollisionShape* shape, const Vector3& worldScale) {
    const int type = shape->getShapeType();
    if (type == STATIC_PLANE_PROXYTYPE) return;  // endless whatever the scale
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        float m = std::max(worldScale.x, std::max(worldScale.y, worldScale.z));
        shape->setLocalScaling(btVector3(m, m, m));
    } else {
        shape->setLocalScaling(B(worldScale));
    }
}

}  // namespace
