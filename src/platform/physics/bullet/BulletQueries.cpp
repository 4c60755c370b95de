// Queries: rays, sphere casts and sphere overlaps against the game's world.
#include "platform/physics/bullet/BulletInternal.h"

namespace {
// The range test comes first because shifting a 32-bit value by a negative count or by 32 and more
// is undefined. With mask 0b1000, layer 3 passes, while layers 2 and 40 do not.
bool LayerIn(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// The coarse test, made per Bullet object before its shape is tried. The layer mask is left to the
// per-hit tests: one body can carry several colliders, each with its own layer, and which one was
// met is not known yet.
bool QueryAccepts(const btCollisionObject* obj, bool hitTriggers) {
    auto* info = InfoOf(obj);
    if (!info || !info->detect) return false;
    if (info->trigger && !hitTriggers) return false;
    return true;
}

// The collider a ray met, when the query takes it: on a layer of the mask, a trigger only when
// triggers are asked for.
Collider* AcceptedHit(const btCollisionWorld::LocalRayResult& r, uint32_t mask, bool triggers) {
    // For a compound, Bullet puts the child's index in m_triangleIndex. Without shape info the
    // object has a single shape, and -1 says so.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = BulletBackend::ResolveCollider(r.m_collisionObject, child);
    if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return nullptr;
    if (c->IsTrigger() && !triggers) return nullptr;
    return c;
}

struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
    RayClosest(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    // The base version is not called, so Bullet's collision groups and masks play no part in what
    // a query meets.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = AcceptedHit(r, mask, triggers);
        // Returning the fraction unchanged keeps the ray at its present length, so a collider that
        // is turned down does not hide those behind it.
        if (!c) return m_closestHitFraction;
        collider = c;
        // The base class stores the hit and shortens the ray to it. Bullet then reports only
        // nearer hits, so the collider stored last is the closest one.
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
};

// Collects each accepted collider along the ray. m_closestHitFraction is never lowered here, so
// Bullet goes on reporting hits beyond the ones already found.
struct RayAll : btCollisionWorld::RayResultCallback {
    RayAll(const btVector3& f, const btVector3& t, uint32_t m, bool trig, std::vector<RaycastHit>& out, float len)
        : from(f), to(t), mask(m), triggers(trig), hits(out), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = AcceptedHit(r, mask, triggers);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.collider = c;
        // The fraction runs from 0 to 1 over the whole ray: 0.25 on a ray of length 40 gives a
        // distance of 10.
        hit.distance = r.m_hitFraction * length;
        hit.point = G(from.lerp(to, r.m_hitFraction));
        hit.normal = Vec::Normalized(G(n));
        // One hit per collider: a compound reports each child it crosses.
        for (auto& h : hits)
            if (h.collider == c) {
                // Children may be reported in any order, so the nearer crossing replaces the
                // stored one whole, with its point and normal.
                if (hit.distance < h.distance) h = hit;
                return m_closestHitFraction;
            }
        hits.push_back(hit);
        return m_closestHitFraction;
    }
    btVector3 from, to;
    uint32_t mask;
    bool triggers;
    std::vector<RaycastHit>& hits;
    float length;
};

struct SphereCastCallback : SweepClosest {
    SphereCastCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : SweepClosest(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Skipping such a hit leaves the sweep at full length, so the cast can still find what
        // lies ahead of a collider it starts in.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // overlapping at the start
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = BulletBackend::ResolveCollider(r.m_hitCollisionObject, child);
        if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return m_closestHitFraction;
        if (c->IsTrigger() && !triggers) return m_closestHitFraction;
        return Record(r, normalInWorldSpace, c);
    }
    uint32_t mask;
    bool triggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(uint32_t m, bool t, std::vector<Collider*>& o) : mask(m), triggers(t), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports pairs separated by a small gap, with a positive distance. Only
        // touching or penetrating shapes count as overlapping.
        if (cp.getDistance() > 0) return 0;
        // The probe is object 0 or 1; the other is the hit.
        const btCollisionObject* o0 = w0->getCollisionObject();
        // OverlapSphere gives its probe no user pointer, and needsCollision lets through only
        // objects that have one, so a null info marks the probe.
        bool probeIs0 = InfoOf(o0) == nullptr;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : o0;
        // The index has to come from the same side as the object, or the wrong child of a compound
        // would be resolved.
        Collider* c = BulletBackend::ResolveCollider(other, probeIs0 ? i1 : i0);
        if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return 0;
        if (c->IsTrigger() && !triggers) return 0;
        // One collider can yield several contact points, so it is looked up before being added.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    uint32_t mask;
    bool triggers;
    std::vector<Collider*>& out;
};

// The closest hit of a ray or sweep callback into `hit`, its distance along a query of `len`.
template <class Callback>
bool TakeClosest(const Callback& cb, float len, RaycastHit& hit) {
    // On false `hit` is left as the caller passed it.
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.point = G(cb.m_hitPointWorld);
    hit.normal = Vec::Normalized(G(cb.m_hitNormalWorld));
    // `len` must be the length the callback's end points were built with. For a sphere cast this
    // is how far the centre travels: a sphere of radius 1 cast straight at a wall 10 away gives
    // about 9, while the point lies on the wall.
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}
}  // namespace

bool BulletBackend::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                            uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    // Written as !(x > 0) so that NaN is refused along with zero and negative distances.
    if (dir == Vector3(0) || !(maxDistance > 0)) return false;
    // The cap keeps the end point finite. An infinite distance along (0, 0, 1) would otherwise
    // multiply 0 by infinity and make x and y NaN.
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = B(origin), to = B(origin + dir * len);
    RayClosest cb(from, to, layerMask, triggers == QueryTriggerInteraction::Collide);
    // Only world_ is searched, so bodies stepping in the debris world are not met.
    world_->rayTest(from, to, cb);
    return TakeClosest(cb, len, hit);
}

// Hits are added to `hits` without clearing it: entries already there take part in the
// one-per-collider check, the sort and the returned count.
int BulletBackend::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0)) return 0;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = B(origin), to = B(origin + dir * len);
    RayAll cb(from, to, layerMask, triggers == QueryTriggerInteraction::Collide, hits, len);
    world_->rayTest(from, to, cb);
    // Bullet visits objects in the order of its broadphase, not by distance.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

bool BulletBackend::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                               float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0) || !(radius > 0)) return false;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), B(origin));
    // Both ends have the same rotation, so the sweep is a pure translation.
    btTransform to(btQuaternion::getIdentity(), B(origin + dir * len));
    SphereCastCallback cb(from.getOrigin(), to.getOrigin(), layerMask, triggers == QueryTriggerInteraction::Collide);
    world_->convexSweepTest(&sphere, from, to, cb, 0);
    return TakeClosest(cb, len, hit);
}

int BulletBackend::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                 QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return 0;
    btSphereShape sphere(radius);
    // The probe lives on the stack and is never added to the world; contactTest only needs its
    // shape and pose.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), B(center)));
    OverlapCallback cb(layerMask, triggers == QueryTriggerInteraction::Collide, out);
    world_->contactTest(&probe, cb);
    // As in RaycastAll, the count covers whatever `out` held before the call.
    return static_cast<int>(out.size());
}
