#include "platform/physics/bullet/BulletBackend.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletAllocator.h"
#include "platform/physics/bullet/ScaledHull.h"
#include "platform/scene/GameObject.h"

namespace {
// Adds the middle of the shape's box at `pose`, weighted by the box's volume, to `weighted`;
// returns that volume (the centre of mass of colliders is their boxes' weighted middle).
btScalar AddBoxMiddle(const btCollisionShape& shape, const btTransform& pose, btVector3& weighted) {
    btVector3 mn, mx;
    shape.getAabb(pose, mn, mx);
    const btVector3 size = mx - mn;
    const btScalar volume = std::max(size.x() * size.y() * size.z(), btScalar(1e-9f));
    weighted += (mn + mx) * (btScalar(0.5f) * volume);
    return volume;
}

// Shapes closer than this count as touching (the contact offset).
constexpr float kTouchDistance = 0.01f;
// A swept body stops this far in front of the surface it meets: inside the contact offset, so
// the contact is certain, and clear of it, so the next sweep does not start overlapping. A
// compound only reports children whose bounds overlap, so it stops just inside instead.
constexpr float kSweepSkin = 0.002f;
constexpr float kCompoundSweepSkin = -0.001f;
constexpr float kMinScale = 1e-4f;
constexpr float kMaxQueryDistance = 1e5f;

btVector3 B(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 G(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
btQuaternion B(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quaternion G(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObjectInfo*>(o->getUserPointer()) : nullptr;
}

[[gnu::always_inline]] inline Vector3 ClampScale(Vector3 s) {
    s = glm::abs(s);
    return glm::max(s, Vector3(kMinScale));
}

btTransform PoseOf(const Transform* t) {
    return btTransform(B(t->Rotation()), B(t->Position()));
}

// A body's speed before a step with nothing given to it: what it has plus what gravity adds.
float PreStepSpeed(float speed, float gravityLength, float dt) { return speed + gravityLength * dt; }

// The Bullet body's pose for an object pose, and back: the body sits at the centre of mass.
[[gnu::always_inline]] inline btTransform BodyPose(const PhysicsBodyState& s, const btTransform& object) {
    if (!s.hasCom) return object;
    return btTransform(object.getBasis(), object.getOrigin() + object.getBasis() * s.com);
}

btTransform ObjectPose(const PhysicsBodyState& s, const btTransform& body) {
    if (!s.hasCom) return body;
    return btTransform(body.getBasis(), body.getOrigin() - body.getBasis() * s.com);
}

[[gnu::always_inline]] inline bool Same(const Vector3& a, const Vector3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vector3(1e-6f))); }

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
void RenewBounds(btCollisionWorld& world, btCollisionObject* o) {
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
void AfterShapeChange(PhysicsBodyState& s, const Transform* t, bool comMoved) {
    if (comMoved) {
        const btTransform pose = BodyPose(s, PoseOf(t));
        s.rb->setWorldTransform(pose);
        s.rb->setInterpolationWorldTransform(pose);
    }
    RenewBounds(*s.world, s.rb.get());
}

// The pair filter: the layer matrix, collision switches, one side needs a body, a body never
// meets its own triggers. Every object goes in with the same group, so kinematic-vs-static pairs
// are not dropped by Bullet's default static/kinematic groups.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b || !a->detect || !b->detect) return false;
        if (!a->body && !b->body) return false;
        if (a->body && a->body == b->body) return false;
        return (Physics::LayerCollisionMask(a->layer) & (1u << b->layer)) != 0;
    }
};

bool LayerIn(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

bool QueryAccepts(const btCollisionObject* obj, bool hitTriggers) {
    auto* info = InfoOf(obj);
    if (!info || !info->detect) return false;
    if (info->trigger && !hitTriggers) return false;
    return true;
}

struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
    RayClosest(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = BulletBackend::ResolveCollider(r.m_collisionObject, child);
        if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return m_closestHitFraction;
        if (c->IsTrigger() && !triggers) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
};

struct RayAll : btCollisionWorld::RayResultCallback {
    RayAll(const btVector3& f, const btVector3& t, uint32_t m, bool trig, std::vector<RaycastHit>& out, float len)
        : from(f), to(t), mask(m), triggers(trig), hits(out), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = BulletBackend::ResolveCollider(r.m_collisionObject, child);
        if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return m_closestHitFraction;
        if (c->IsTrigger() && !triggers) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.collider = c;
        hit.distance = r.m_hitFraction * length;
        hit.point = G(from.lerp(to, r.m_hitFraction));
        hit.normal = Vec::Normalized(G(n));
        // One hit per collider: a compound reports each child it crosses.
        for (auto& h : hits)
            if (h.collider == c) {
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

struct SweepClosest : btCollisionWorld::ClosestConvexResultCallback {
    SweepClosest(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    btScalar Record(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace, Collider* c) {
        collider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    Collider* collider = nullptr;
};

struct SphereCastCallback : SweepClosest {
    SphereCastCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : SweepClosest(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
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

// The sweep of a kinematic body: stops at solids it would collide with, moving toward them.
struct KinematicSweep : SweepClosest {
    KinematicSweep(const btVector3& from, const btVector3& to, PhysicsBodyState* s)
        : SweepClosest(from, to), self(s), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* info = InfoOf(obj);
        if (!info || !info->detect || info->trigger || info->body == self) return false;
        if (!obj->hasContactResponse()) return false;
        return (Physics::LayerCollisionMask(self->layer) & (1u << info->layer)) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= 0) return m_closestHitFraction;  // touching but moving away
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = BulletBackend::ResolveCollider(r.m_hitCollisionObject, child);
        if (!c) return m_closestHitFraction;
        return Record(r, normalInWorldSpace, c);
    }
    PhysicsBodyState* self;
    btVector3 motion;
};

// A translating shape's sweep through a world: Bullet's convexSweepTest without working out a
// turn. Bullet widens the cast's box by the turn between the two poses (for a translation, the
// rounding of the rotation into a quaternion and back) and works that turn out first; this
// takes the box as it stands. The box only chooses candidates: a candidate whose bounds (widened
// by the contact threshold) the moving box misses cannot be hit, so the closest hit is the same.
struct TranslationSweep : btBroadphaseRayCallback {
    TranslationSweep(const btConvexShape* s, const btTransform& f, const btTransform& t,
                     btCollisionWorld::ConvexResultCallback& r)
        : shape(s), from(f), to(t), result(r) {
        const btVector3 travel = to.getOrigin() - from.getOrigin();
        const btVector3 dir = travel.fuzzyZero() ? btVector3(0, 0, 0) : travel.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(travel);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;  // nothing comes closer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(object->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(shape, from, to, object, object->getCollisionShape(),
                                                object->getWorldTransform(), result, 0);
        return true;
    }
    // Walks the broadphase's two trees as its ray test does (moving set, then fixed set; second
    // child first) and hands over the same leaves in the same order. A node is skipped when the
    // box around the whole move (a little wider, against rounding) misses it, which costs a
    // third of the ray's slab test and never skips a node the ray would enter; leaves inside
    // that box then get the ray's own test.
    static void Run(btCollisionWorld& world, const btConvexShape* shape, const btTransform& from, const btTransform& to,
                    btCollisionWorld::ConvexResultCallback& result, std::vector<const btDbvtNode*>& stack) {
        btTransform turn;
        turn.setIdentity();
        turn.setRotation(from.getRotation());
        btVector3 lo, hi;
        shape->getAabb(turn, lo, hi);
        TranslationSweep sweep(shape, from, to, result);
        const btVector3 slack(kSlack, kSlack, kSlack);
        btVector3 reachLo = from.getOrigin(), reachHi = from.getOrigin();
        reachLo.setMin(to.getOrigin());
        reachHi.setMax(to.getOrigin());
        reachLo += lo - slack;
        reachHi += hi + slack;
        auto* broadphase = static_cast<btDbvtBroadphase*>(world.getBroadphase());
        for (const btDbvt& tree : broadphase->m_sets) sweep.Walk(tree.m_root, lo, hi, reachLo, reachHi, stack);
    }
    void Walk(const btDbvtNode* root, const btVector3& lo, const btVector3& hi, const btVector3& reachLo,
              const btVector3& reachHi, std::vector<const btDbvtNode*>& stack) {
        if (!root) return;
        const btVector3& origin = from.getOrigin();
        size_t depth = 0;
        stack[depth++] = root;
        do {
            const btDbvtNode* node = stack[--depth];
            const btVector3& mi = node->volume.Mins();
            const btVector3& mx = node->volume.Maxs();
            if (mi.x() > reachHi.x() || mi.y() > reachHi.y() || mi.z() > reachHi.z() || mx.x() < reachLo.x() ||
                mx.y() < reachLo.y() || mx.z() < reachLo.z())
                continue;
            if (node->isinternal()) {
                if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
                continue;
            }
            const btVector3 bounds[2] = {mi - hi, mx - lo};
            btScalar tmin = 1;
            if (btRayAabb2(origin, m_rayDirectionInverse, m_signs, bounds, tmin, 0, m_lambda_max))
                process(static_cast<const btBroadphaseProxy*>(node->data));
        } while (depth);
    }
    static constexpr btScalar kSlack = btScalar(1e-3);
    const btConvexShape* shape;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& result;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(uint32_t m, bool t, std::vector<Collider*>& o) : mask(m), triggers(t), out(o) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        // The probe is object 0 or 1; the other is the hit.
        const btCollisionObject* o0 = w0->getCollisionObject();
        bool probeIs0 = InfoOf(o0) == nullptr;
        const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : o0;
        Collider* c = BulletBackend::ResolveCollider(other, probeIs0 ? i1 : i0);
        if (!c || !LayerIn(mask, c->GetGameObject()->Layer())) return 0;
        if (c->IsTrigger() && !triggers) return 0;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    uint32_t mask;
    bool triggers;
    std::vector<Collider*>& out;
};

void CallCollision(GameObject* go, const Collision& collision, bool enter) {
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter)
            c->OnCollisionEnter(collision);
        else
            c->OnCollisionExit(collision);
    }
}

void CallTrigger(GameObject* go, Collider* other, bool enter) {
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

// ---- Trigger overlaps without the narrow phase --------------------------------------------
// A trigger only needs to know whether it overlaps; Bullet's general convex test would run a
// penetration solver every step for every ball inside the arena. Boxes and spheres are tested
// here directly; other shapes go through Bullet.

bool ObbOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    const btMatrix3x3 ra = ta.getBasis(), rbm = tb.getBasis();
    btMatrix3x3 r = ra.transposeTimes(rbm);  // b's axes in a's frame
    btVector3 d = tb.getOrigin() - ta.getOrigin();
    btVector3 t(ra.getColumn(0).dot(d), ra.getColumn(1).dot(d), ra.getColumn(2).dot(d));  // in a's frame
    float abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) abs[i][j] = std::fabs(r[i][j]) + 1e-6f;
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float rA = ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j];
        float p = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(p) > rA + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float rA = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
            float rB = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
            float p = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(p) > rA + rB) return false;
        }
    }
    return true;
}

bool SphereObbOverlap(const btVector3& center, float radius, const btTransform& box, const btVector3& half) {
    btVector3 local = box.invXform(center);
    btVector3 closest(Mathf::Clamp(local.x(), -half.x(), half.x()), Mathf::Clamp(local.y(), -half.y(), half.y()),
                      Mathf::Clamp(local.z(), -half.z(), half.z()));
    return (local - closest).length2() <= radius * radius;
}

// 1 overlap, 0 apart, -1 not a pair this test handles.
int SimpleOverlap(const btCollisionObject* a, const btCollisionObject* b) {
    const btCollisionShape* sa = a->getCollisionShape();
    const btCollisionShape* sb = b->getCollisionShape();
    int ta = sa->getShapeType(), tb = sb->getShapeType();
    const float slack = kTouchDistance;
    auto half = [slack](const btCollisionShape* s) {
        return static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin() + btVector3(slack, slack, slack) * 0.5f;
    };
    auto radius = [slack](const btCollisionShape* s) { return static_cast<const btSphereShape*>(s)->getRadius() + slack * 0.5f; };
    if (ta == BOX_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE)
        return ObbOverlap(a->getWorldTransform(), half(sa), b->getWorldTransform(), half(sb)) ? 1 : 0;
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE)
        return SphereObbOverlap(a->getWorldTransform().getOrigin(), radius(sa), b->getWorldTransform(), half(sb)) ? 1 : 0;
    if (ta == BOX_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE)
        return SphereObbOverlap(b->getWorldTransform().getOrigin(), radius(sb), a->getWorldTransform(), half(sa)) ? 1 : 0;
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE) {
        float r = radius(sa) + radius(sb);
        return (a->getWorldTransform().getOrigin() - b->getWorldTransform().getOrigin()).length2() <= r * r ? 1 : 0;
    }
    return -1;
}

BulletBackend* steppingBackend = nullptr;
}  // namespace

void BulletBackend::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (steppingBackend && (!a->hasContactResponse() || !b->hasContactResponse())) {
        int overlap = SimpleOverlap(a, b);
        if (overlap >= 0) {
            if (overlap == 1) steppingBackend->triggerOverlaps_.push_back({a, b});
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void BulletBackend::DebrisNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->hasContactResponse() || !b->hasContactResponse()) {
        int overlap = SimpleOverlap(a, b);
        if (overlap >= 0) {
            if (overlap == 1) static_cast<DebrisWorld::Dispatcher&>(dispatcher).owner->triggerOverlaps.push_back({a, b});
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

namespace {
}  // namespace

// ---- Set-up ------------------------------------------------------------------------------

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    const int count = m_nonStaticRigidBodies.size();
    for (int i = 0; i < count; ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    releasePredictiveContacts();
    for (int i = 0; i < count; ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}

BulletBackend::BulletBackend() {
    BulletAllocator::Install();
    // Pools of 1024 contact manifolds and collision algorithms (Bullet's 4096 each take 4.4 MB):
    // ten minutes of autoplay with fragments flying peak at about 250 of each; beyond the pools
    // Bullet allocates from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    dispatcher_->setNearCallback(&BulletBackend::NearCallback);
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Debris steps in a world of its own: its proxies, pairs, manifolds and islands never shift
    // the order in which the game's are solved, so the game's results do not depend on it.
    btDefaultCollisionConstructionInfo debrisPools;
    debrisPools.m_defaultMaxPersistentManifoldPoolSize = 256;
    debrisPools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    debris_ = std::make_unique<DebrisWorld>();
    DebrisWorld* d = debris_.get();
    d->config = std::make_unique<btDefaultCollisionConfiguration>(debrisPools);
    d->dispatcher = std::make_unique<DebrisWorld::Dispatcher>(d->config.get());
    d->dispatcher->owner = d;
    d->broadphase = std::make_unique<btDbvtBroadphase>();
    d->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    d->world =
        std::make_unique<DynamicsWorld>(d->dispatcher.get(), d->broadphase.get(), d->solver.get(), d->config.get());
    d->dispatcher->setNearCallback(&BulletBackend::DebrisNearCallback);
    d->hullBox.fallback = d->config->getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    d->boxHull.fallback = d->config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE);
    d->boxHull.m_swapped = true;
    d->dispatcher->registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &d->hullBox);
    d->dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, &d->boxHull);
    d->world->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Debris is seen for two seconds and stacks on nothing: a third of Bullet's 10 solver
    // passes settles it as well.
    d->world->getSolverInfo().m_numIterations = 4;
    d->world->setForceUpdateAllAabbs(false);
    d->world->setGravity(B(Physics::Gravity()));
    d->triggerOverlaps.reserve(16);
    d->pairs.reserve(256);
    d->cur.reserve(256);
    d->prev.reserve(256);
    d->keys.reserve(256);
    d->changes.reserve(64);
    // We move static objects ourselves and update their bounds then.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(B(Physics::Gravity()));
    gravityLength_ = world_->getGravity().length();
    // Bodies at rest fall asleep after 0.4 s (Bullet waits 2 s), as mobile engines do: a
    // level's blocks touched by balls stop costing steps soon after.
    gDeactivationTime = 0.4f;
    emptyShape_ = std::make_unique<btSphereShape>(0.001f);
    prev_.reserve(256);
    changes_.reserve(256);
    merged_.reserve(256);
    debrisChanges_.reserve(64);
    gathered_.reserve(256);
    keys_.reserve(256);
    sweepStack_.resize(128);
    debrisPairs_.reserve(256);
    cur_.reserve(256);
    events_.reserve(128);
    triggerOverlaps_.reserve(256);
    scratch_.contacts.reserve(4);
}

BulletBackend::~BulletBackend() {
    for (auto& s : shapes_) {
        RemoveFromWorld(*s);
        if (s->collider) s->collider->SetBackendState(nullptr);
    }
    for (auto& b : bodies_) {
        RemoveFromWorld(*b);
        if (b->rigidbody) b->rigidbody->SetBackendState(nullptr);
    }
    shapes_.clear();
    bodies_.clear();
    debris_.reset();
    world_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

int BulletBackend::AwakeCount() const {
    int n = 0;
    for (const PhysicsBodyState* b : activeBodies_) n += !b->kinematic && b->inWorld && b->rb->isActive();
    return n;
}

int BulletBackend::ObjectCount() const {
    return world_->getNumCollisionObjects() + debris_->world->getNumCollisionObjects();
}

void BulletBackend::SetGravity(const Vector3& g) {
    world_->setGravity(B(g));
    debris_->world->setGravity(B(g));
    gravityLength_ = world_->getGravity().length();
    for (PhysicsBodyState* b : activeBodies_)
        if (b->rb && !b->kinematic && b->rigidbody->UseGravity()) {
            b->rb->setGravity(B(g));
            b->rb->activate(true);
        }
}

void BulletBackend::OnLayerMatrixChanged() {
    // Pairs were filtered when they formed: put everything in again.
    for (PhysicsBodyState* b : activeBodies_)
        if (b->inWorld) {
            RemoveFromWorld(*b);
            AddToWorld(*b);
        }
    for (PhysicsShapeState* s : activeShapes_)
        if (s->inWorld) {
            RemoveFromWorld(*s);
            AddToWorld(*s);
        }
}

PhysicsShapeState* BulletBackend::StateOf(Collider* c) {
    if (c->BackendState()) return c->BackendState();
    auto s = std::make_unique<PhysicsShapeState>();
    s->collider = c;
    s->kind = PhysicsObjectInfo::Shape;
    PhysicsShapeState* raw = s.get();
    shapes_.push_back(std::move(s));
    c->SetBackendState(raw);
    return raw;
}

PhysicsBodyState* BulletBackend::StateOf(Rigidbody* r) {
    if (r->BackendState()) return r->BackendState();
    auto s = std::make_unique<PhysicsBodyState>();
    s->rigidbody = r;
    s->kind = PhysicsObjectInfo::Body;
    s->body = s.get();
    s->compound = std::make_unique<btCompoundShape>(false, 4);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s->compound.get());
    s->rb = std::make_unique<btRigidBody>(info);
    s->rb->setUserPointer(static_cast<PhysicsObjectInfo*>(s.get()));
    PhysicsBodyState* raw = s.get();
    bodies_.push_back(std::move(s));
    r->SetBackendState(raw);
    return raw;
}

// ---- Leaving -----------------------------------------------------------------------------

void BulletBackend::PurgePairs(Collider* c) {
    auto has = [c](const Pair& p) { return p.a == c || p.b == c; };
    auto changeHas = [c](const PairChange& x) { return x.pair.a == c || x.pair.b == c; };
    prev_.erase(std::remove_if(prev_.begin(), prev_.end(), has), prev_.end());
    debrisPairs_.erase(std::remove_if(debrisPairs_.begin(), debrisPairs_.end(), has), debrisPairs_.end());
    debrisChanges_.erase(std::remove_if(debrisChanges_.begin(), debrisChanges_.end(), changeHas), debrisChanges_.end());
    // Only debris and the colliders copied for it (on layers that meet debris) are in its world.
    auto meetsDebris = [](int layer) {
        return Physics::IsDebrisLayer(layer) || (Physics::LayerCollisionMask(layer) & Physics::DebrisLayerMask()) != 0;
    };
    const PhysicsShapeState* state = c->BackendState();
    if (!meetsDebris(c->GetGameObject()->Layer()) && !(state && meetsDebris(state->layer))) return;
    DebrisWorld& d = *debris_;
    d.prev.erase(std::remove_if(d.prev.begin(), d.prev.end(), has), d.prev.end());
}

void BulletBackend::OnColliderDisabled(Collider* c) {
    PurgePairs(c);
    PhysicsShapeState* s = c->BackendState();
    if (!s) return;
    RemoveFromWorld(*s);
    activeShapes_.erase(std::remove(activeShapes_.begin(), activeShapes_.end(), s), activeShapes_.end());
    DetachFromCompound(*s);
}

void BulletBackend::DetachFromCompound(PhysicsShapeState& shape) {
    PhysicsBodyState* owner = shape.compoundOwner;
    if (!owner) return;
    // The body keeps going without it; its compound is rebuilt at the next sync. Nothing of
    // Bullet's may point at the shape meanwhile (it may be rebuilt or deleted next).
    if (shape.shape) {
        if (owner->rb->getCollisionShape() == shape.shape.get()) {
            RemoveFromWorld(*owner);
            owner->rb->setCollisionShape(owner->compound.get());
        }
        owner->compound->removeChildShape(shape.shape.get());
        if (owner->compound->getNumChildShapes() == 0) RemoveFromWorld(*owner);
    }
    for (size_t i = 0; i < owner->children.size(); ++i)
        if (owner->children[i] == shape.collider) {
            owner->children[i] = nullptr;
            owner->childVersions[i] = 0;
        }
    shape.compoundOwner = nullptr;
}

void BulletBackend::OnColliderDestroyed(Collider* c) {
    PhysicsShapeState* s = c->BackendState();
    if (!s) return;
    OnColliderDisabled(c);
    c->SetBackendState(nullptr);
    for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
        if (it->get() == s) {
            shapes_.erase(it);
            break;
        }
}

void BulletBackend::OnBodyDisabled(Rigidbody* r) {
    PhysicsBodyState* s = r->BackendState();
    if (!s) return;
    RemoveFromWorld(*s);
    s->hasSweepFrom = false;
    activeBodies_.erase(std::remove(activeBodies_.begin(), activeBodies_.end(), s), activeBodies_.end());
    for (Collider* c : s->children)
        if (c) PurgePairs(c);
    // Its colliders may become static ones meanwhile (and rebuild their shapes): let go of them.
    while (s->compound->getNumChildShapes() > 0) s->compound->removeChildShapeByIndex(s->compound->getNumChildShapes() - 1);
    s->rb->setCollisionShape(s->compound.get());
    s->children.clear();
    s->childVersions.clear();
    for (auto& shape : shapes_)
        if (shape->body == s) {
            shape->body = nullptr;
            if (shape->compoundOwner == s) shape->compoundOwner = nullptr;
        }
}

void BulletBackend::OnBodyDestroyed(Rigidbody* r) {
    PhysicsBodyState* s = r->BackendState();
    if (!s) return;
    OnBodyDisabled(r);
    r->SetBackendState(nullptr);
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
        if (it->get() == s) {
            bodies_.erase(it);
            break;
        }
}

bool BulletBackend::IsDebris(const PhysicsBodyState& s) const {
    if (s.inWorld) return s.world != world_.get();
    return Physics::IsDebrisLayer(s.rigidbody->GetGameObject()->Layer());
}

void BulletBackend::AddToWorld(PhysicsBodyState& s) {
    if (s.inWorld) return;
    const int layer = s.rigidbody->GetGameObject()->Layer();
    const bool debris = Physics::IsDebrisLayer(layer);
    s.world = debris ? debris_->world.get() : world_.get();
    // Tumbling pieces need no gyroscopic correction (Bullet's default for the game's bodies).
    const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    s.rb->setFlags(debris ? s.rb->getFlags() & ~gyroscopic : s.rb->getFlags() | gyroscopic);
    s.world->addRigidBody(s.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    if (s.kinematic) s.rb->forceActivationState(DISABLE_DEACTIVATION);
}

void BulletBackend::RemoveFromWorld(PhysicsBodyState& s) {
    if (!s.inWorld) return;
    s.world->removeRigidBody(s.rb.get());
    s.world = nullptr;
    s.inWorld = false;
}

// A static solid collider that a debris layer meets is copied into the debris world.
bool BulletBackend::NeedsMirror(const PhysicsShapeState& s) const {
    const uint32_t debris = Physics::DebrisLayerMask();
    if (!debris || s.trigger || s.body || !s.detect) return false;
    return (Physics::LayerCollisionMask(s.layer) & debris) != 0;
}

void BulletBackend::AddToWorld(PhysicsShapeState& s) {
    if (!s.object) return;
    if (!s.inWorld) {
        world_->addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        s.inWorld = true;
    }
    if (!s.mirrorInWorld && NeedsMirror(s)) {
        auto& mirror = s.mirror;
        if (!mirror) {
            mirror = std::make_unique<btCollisionObject>();
            mirror->setUserPointer(static_cast<PhysicsObjectInfo*>(&s));
        }
        mirror->setCollisionShape(s.object->getCollisionShape());
        mirror->setCollisionFlags(s.object->getCollisionFlags());
        mirror->setWorldTransform(s.object->getWorldTransform());
        mirror->setInterpolationWorldTransform(s.object->getWorldTransform());
        debris_->world->addCollisionObject(mirror.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        s.mirrorInWorld = true;
    }
}

void BulletBackend::RemoveFromWorld(PhysicsShapeState& s) {
    if (s.mirrorInWorld) {
        debris_->world->removeCollisionObject(s.mirror.get());
        s.mirrorInWorld = false;
    }
    if (!s.inWorld) return;
    world_->removeCollisionObject(s.object.get());
    s.inWorld = false;
}

// ---- Shapes ------------------------------------------------------------------------------

void BulletBackend::BuildShape(PhysicsShapeState& s) {
    Collider* c = s.collider;
    s.shapeVersion = c->ShapeVersion();
    s.shape.reset();
    if (dynamic_cast<PlaneCollider*>(c)) {
        s.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
        s.centerOffset = Vector3(0);
    } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        s.shape = std::make_unique<btBoxShape>(B(box->Size() * 0.5f));
        s.centerOffset = box->Center();
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        s.shape = std::make_unique<btSphereShape>(sphere->Radius());
        s.centerOffset = sphere->Center();
    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(c)) {
        s.centerOffset = Vector3(0);
        MeshPtr mesh = meshCollider->EffectiveMesh();
        if (!mesh || mesh->vertices.empty()) {
            if (!s.warnedEmpty)
                Log::Warning("MeshCollider on " + c->Name() + " has no mesh with vertices; it collides with nothing");
            s.warnedEmpty = true;
            return;
        }
        // The hull is built about the middle of its points, which becomes the collider's centre
        // (like a box's): a body made of it alone then needs no compound to turn about its middle.
        Vector3 lo = mesh->vertices[0], hi = mesh->vertices[0];
        for (const Vector3& v : mesh->vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        s.centerOffset = (lo + hi) * 0.5f;
        auto hull = std::make_unique<ScaledHull>();
        for (const Vector3& v : mesh->vertices) hull->addPoint(B(v - s.centerOffset), false);
        // No box yet: every build is followed by ApplyScale (the scale is forced below), whose
        // setLocalScaling measures the finished hull, with its margin, once.
        if (meshCollider->OptimizeHull() && mesh->vertices.size() > 8) hull->optimizeConvexHull();
        hull->setMargin(meshCollider->Margin());
        hull->KeepPointBox();
        s.shape = std::move(hull);
    }
    s.scale = Vector3(-1);  // forces the scale to be applied
}

// Scale and offset of a shape for a given world scale.
// By the shape's type (BuildShape made it from the collider's): a cast per call cost more than
// the scaling of a box.
static void ApplyScale(btCollisionShape* shape, const Vector3& worldScale) {
    const int type = shape->getShapeType();
    if (type == STATIC_PLANE_PROXYTYPE) return;  // endless whatever the scale
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        float m = std::max(worldScale.x, std::max(worldScale.y, worldScale.z));
        shape->setLocalScaling(btVector3(m, m, m));
    } else {
        shape->setLocalScaling(B(worldScale));
    }
}

// ---- Sync --------------------------------------------------------------------------------

void BulletBackend::RefreshRoles() {
    seenStructure_ = PhysicsRegistry::StructureVersion();
    activeBodies_.clear();
    for (Rigidbody* r : PhysicsRegistry::Bodies()) {
        PhysicsBodyState* s = StateOf(r);
        s->scratch.clear();
        activeBodies_.push_back(s);
    }
    activeShapes_.clear();
    for (Collider* c : PhysicsRegistry::Colliders()) {
        PhysicsShapeState* s = StateOf(c);
        Rigidbody* attached = c->AttachedRigidbody();
        PhysicsBodyState* owner = attached && attached->IsActiveAndEnabled() ? attached->BackendState() : nullptr;
        bool trigger = c->IsTrigger();
        bool child = owner && !trigger;
        bool detect = owner ? attached->DetectCollisions() : true;
        bool changed = s->trigger != trigger || s->detect != detect || s->body != owner;
        const int layer = c->GetGameObject()->Layer();
        if (changed || s->layer != layer) {
            s->trigger = trigger;
            s->detect = detect;
            s->body = owner;
            s->layer = layer;
        }
        if (s->compoundOwner && s->compoundOwner != (child ? owner : nullptr)) DetachFromCompound(*s);
        if (child) {
            RemoveFromWorld(*s);
            s->compoundOwner = owner;
            owner->scratch.push_back(c);
        } else {
            if (changed) {
                RemoveFromWorld(*s);
                s->shapeVersion = 0;  // rebuild flags and object
            }
            activeShapes_.push_back(s);
        }
    }
    for (PhysicsBodyState* b : activeBodies_) {
        if (b->scratch != b->children) {
            b->children = b->scratch;
            b->childVersions.assign(b->children.size(), 0);
        }
        bool detect = b->rigidbody->DetectCollisions();
        if (b->detect != detect) {
            b->detect = detect;
            if (b->inWorld) {
                RemoveFromWorld(*b);
                AddToWorld(*b);
            }
        }
    }
}

// Only the scale changed of a body whose one collider Bullet uses directly (a fragment shrinking
// away): the same shape at its new size, its place and the centre of mass worked out as a
// rebuild does, without taking the compound apart and putting it together again; the mass
// properties follow the new size. The same numbers as a rebuild. False, leaving the rest to the
// rebuild, when more than the scale changed. A body that Bullet sees as a compound is rebuilt:
// taking the compound apart also drops the contacts Bullet keeps per child, which the numbers
// of its next steps depend on.
namespace {
// Keeps a body's centre of mass (a hair from its origin counts as on it); true when it moved.
bool KeepCentreOfMass(PhysicsBodyState& s, btVector3 com) {
    if (com.length2() < 1e-12f) com.setZero();
    const bool moved = com != s.com;
    s.com = com;
    s.hasCom = !com.isZero();
    return moved;
}
}  // namespace

bool BulletBackend::RescaleCompound(PhysicsBodyState& s) {
    btCompoundShape* compound = s.compound.get();
    Rigidbody* r = s.rigidbody;
    if (compound->getNumChildShapes() != 1 || s.children.size() != 1 || s.childVersions.size() != 1) return false;
    if (s.rb->getCollisionShape() != compound->getChildShape(0)) return false;
    if (r->IsKinematic() || s.kinematic || s.settingsVersion != r->SettingsVersion() || r->DetectCollisions() != s.detect)
        return false;
    Collider* c = s.children[0];
    PhysicsShapeState* cs = c ? c->BackendState() : nullptr;
    if (!cs || !cs->shape || cs->shapeVersion != c->ShapeVersion() || s.childVersions[0] != c->ShapeVersion() ||
        compound->getChildShape(0) != cs->shape.get())
        return false;
    const Transform* bt = r->GetTransform();
    const Quaternion bodyRot = bt->Rotation();
    const Vector3 bodyPos = bt->Position();
    const Quaternion inv = Quat::Inverse(bodyRot);
    const Transform* ct = c->GetTransform();
    const Quaternion rot = ct == bt ? bodyRot : ct->Rotation();
    const Vector3 pos = ct == bt ? bodyPos : ct->Position();
    const Vector3 scale = ClampScale(ct->LossyScale());
    btCollisionShape* shape = cs->shape.get();
    ApplyScale(shape, scale);
    cs->scale = scale;
    cs->transformVersion = ct->Version();
    const Vector3 offset = rot * (cs->centerOffset * scale);
    const Vector3 relPos = inv * (pos + offset - bodyPos);
    const Quaternion relRot = inv * rot;
    btTransform local(B(relRot), B(relPos));
    btVector3 com(0, 0, 0);
    const btScalar volume = AddBoxMiddle(*shape, local, com);
    com /= volume;
    const bool comMoved = KeepCentreOfMass(s, com);
    if (s.hasCom) {
        // The rebuild's bounds: worked out afresh.
        local.setOrigin(local.getOrigin() - com);
        compound->updateChildTransform(0, local, true);
    } else {
        // The rebuild's bounds grow from the old ones: the same steps.
        compound->removeChildShapeByIndex(0);
        compound->addChildShape(local, shape);
    }
    const bool atOrigin =
        local.getOrigin().length2() < 1e-12f && local.getRotation().angle(btQuaternion::getIdentity()) < 1e-6f;
    if (!atOrigin) return false;  // the rebuild hands Bullet the compound instead
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    s.minExtent = std::max(1e-3f, std::min(half.x(), std::min(half.y(), half.z())));
    s.bodyScale = ct == bt ? scale : ClampScale(bt->LossyScale());
    ApplyMass(s);
    if (s.inWorld) AfterShapeChange(s, bt, comMoved);
    return true;
}

void BulletBackend::RebuildCompound(PhysicsBodyState& s) {
    if (RescaleCompound(s)) return;
    btCompoundShape* compound = s.compound.get();
    // A shape about to be rebuilt may be the body's own shape: take the body off it first.
    bool reshaping = false;
    for (Collider* c : s.children)
        if (c && c->BackendState() && (!c->BackendState()->shape || c->BackendState()->shapeVersion != c->ShapeVersion()))
            reshaping = true;
    if (reshaping && s.rb->getCollisionShape() != compound) {
        bool wasIn = s.inWorld;
        RemoveFromWorld(s);
        s.rb->setCollisionShape(compound);
        if (wasIn) AddToWorld(s);
    }
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    // Drop colliders that left; the rest must keep their indices in step with the compound.
    s.children.erase(std::remove(s.children.begin(), s.children.end(), nullptr), s.children.end());
    s.childVersions.resize(s.children.size());
    const Transform* bt = s.rigidbody->GetTransform();
    Quaternion inv = Quat::Inverse(bt->Rotation());
    Vector3 bodyPos = bt->Position();
    size_t kept = 0;
    for (size_t i = 0; i < s.children.size(); ++i) {
        Collider* c = s.children[i];
        PhysicsShapeState* cs = c->BackendState();
        if (!cs) continue;
        if (!cs->shape || cs->shapeVersion != c->ShapeVersion()) BuildShape(*cs);
        if (!cs->shape) continue;
        if (cs->shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
            if (!cs->warnedEmpty)
                Log::Warning("PlaneCollider on " + c->Name() + " belongs to a Rigidbody; it collides with nothing");
            cs->warnedEmpty = true;
            continue;
        }
        const Transform* ct = c->GetTransform();
        Vector3 scale = ClampScale(ct->LossyScale());
        ApplyScale(cs->shape.get(), scale);
        cs->scale = scale;
        cs->transformVersion = ct->Version();
        Vector3 offset = ct->Rotation() * (cs->centerOffset * scale);
        Vector3 relPos = inv * (ct->Position() + offset - bodyPos);
        Quaternion relRot = inv * ct->Rotation();
        compound->addChildShape(btTransform(B(relRot), B(relPos)), cs->shape.get());
        s.children[kept] = c;
        s.childVersions[kept] = c->ShapeVersion();
        ++kept;
    }
    s.children.resize(kept);
    s.childVersions.resize(kept);
    // A moving body turns about the centre of its colliders, as mobile engines place it: the
    // middle of each collider's box, weighted by the box's volume. A piece cut off a block then
    // tumbles and comes to rest about its own middle rather than the block's. Worked out when
    // the colliders are (re)built, for a body that is not kinematic then.
    const bool dynamic = !s.rigidbody->IsKinematic();
    btVector3 com(0, 0, 0);
    if (dynamic && kept > 0) {
        btScalar total = 0;
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            total += AddBoxMiddle(*compound->getChildShape(i), compound->getChildTransform(i), com);
        com /= total;
    }
    const bool comMoved = KeepCentreOfMass(s, com);
    if (s.hasCom) {
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            btTransform local = compound->getChildTransform(i);
            local.setOrigin(local.getOrigin() - com);
            compound->updateChildTransform(i, local, false);
        }
        compound->recalculateLocalAabb();
    }
    bool empty = kept == 0;
    if (empty) compound->addChildShape(btTransform::getIdentity(), emptyShape_.get());
    // A lone shape at the body's origin goes in directly: Bullet's compound skips children whose
    // own bounds do not overlap, which loses contacts of shapes that touch without overlapping.
    btCollisionShape* use = compound;
    if (kept == 1) {
        const btTransform& local = compound->getChildTransform(0);
        if (local.getOrigin().length2() < 1e-12f && local.getRotation().angle(btQuaternion::getIdentity()) < 1e-6f)
            use = compound->getChildShape(0);
    }
    if (s.rb->getCollisionShape() != use) {
        bool wasIn = s.inWorld;
        RemoveFromWorld(s);
        s.rb->setCollisionShape(use);
        if (wasIn) AddToWorld(s);
    }
    btVector3 mn, mx;
    use->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    s.minExtent = std::max(1e-3f, std::min(half.x(), std::min(half.y(), half.z())));
    bool detect = s.rigidbody->DetectCollisions() && !empty;
    if (detect != s.detect && s.inWorld) {
        s.detect = detect;
        RemoveFromWorld(s);
        AddToWorld(s);
    }
    s.detect = detect;
    s.bodyScale = ClampScale(bt->LossyScale());
    ApplyBodySettings(s);
    if (s.inWorld) AfterShapeChange(s, bt, comMoved);
}

void BulletBackend::ApplyBodySettings(PhysicsBodyState& s) {
    Rigidbody* r = s.rigidbody;
    btRigidBody* rb = s.rb.get();
    bool wasKinematic = s.kinematic;
    bool kinematic = r->IsKinematic();
    bool readd = s.inWorld && (kinematic != wasKinematic || s.settingsVersion == 0);
    if (readd) RemoveFromWorld(s);
    s.kinematic = kinematic;
    s.settingsVersion = r->SettingsVersion();
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        rb->setMassProps(0, btVector3(0, 0, 0));
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(flags);
        if (wasKinematic) rb->forceActivationState(ACTIVE_TAG);
    }
    ApplyMass(s);
    int c = static_cast<int>(r->Constraints());
    rb->setLinearFactor(btVector3((c & 2) ? 0 : 1, (c & 4) ? 0 : 1, (c & 8) ? 0 : 1));
    rb->setAngularFactor(btVector3((c & 16) ? 0 : 1, (c & 32) ? 0 : 1, (c & 64) ? 0 : 1));
    s.cachedDt = -1;
    if (readd) AddToWorld(s);
    if (kinematic && s.inWorld) rb->forceActivationState(DISABLE_DEACTIVATION);
}

// What follows from the mass and the shape's size: inertia, Bullet's swept sphere, the weight.
void BulletBackend::ApplyMass(PhysicsBodyState& s) {
    Rigidbody* r = s.rigidbody;
    btRigidBody* rb = s.rb.get();
    if (!s.kinematic) {
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(r->Mass(), inertia);
        rb->setMassProps(r->Mass(), inertia);
        rb->updateInertiaTensor();
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        // Fast bodies use Bullet's own swept sphere, unless they asked for none (debris).
        bool ccd = r->GetCollisionDetectionMode() != CollisionDetectionMode::NoSweep;
        rb->setCcdMotionThreshold(ccd ? s.minExtent * 0.5f : 0.0f);
        rb->setCcdSweptSphereRadius(ccd ? s.minExtent * 0.8f : 0.0f);
    }
    if (s.kinematic || !r->UseGravity()) {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    } else {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(world_->getGravity());
    }
}

void BulletBackend::PreStep() {
    if (seenStructure_ != PhysicsRegistry::StructureVersion()) RefreshRoles();
    for (PhysicsShapeState* s : activeShapes_) SyncOwnObject(*s);
    for (PhysicsBodyState* b : activeBodies_) {
        if (IsDebris(*b)) continue;  // taken care of by the sync before the step
        if (!b->inWorld) {
            SyncBody(*b, 0);  // adds it, pose from its transform
            continue;
        }
        if (!b->kinematic) continue;
        Transform* t = b->rigidbody->GetTransform();
        if (t->Version() == b->transformVersion) continue;
        btTransform pose = BodyPose(*b, PoseOf(t));
        b->rb->setWorldTransform(pose);
        b->rb->setInterpolationWorldTransform(pose);
        RenewBounds(*b->world, b->rb.get());
        b->sweepFrom = pose;
        b->hasSweepFrom = true;
        b->transformVersion = t->Version();
    }
}

void BulletBackend::Sync(float dt) {
    if (seenStructure_ != PhysicsRegistry::StructureVersion()) RefreshRoles();
    sweeps_ = dt > 0 ? 0 : sweeps_;
    // Static and trigger objects first: sweeps must see walls made this frame.
    for (PhysicsShapeState* s : activeShapes_) SyncOwnObject(*s);
    if (dt <= 0) {
        for (PhysicsBodyState* b : activeBodies_)
            if (!IsDebris(*b)) SyncBody(*b, 0);  // queries do not see debris; the step's sync brings it
        return;
    }
    // Debris first: its world shares no body with the game's, so it steps on its own here.
    for (PhysicsBodyState* b : activeBodies_)
        if (IsDebris(*b)) SyncBody(*b, dt);
    StepDebris(dt);
    for (PhysicsBodyState* b : activeBodies_)
        if (!IsDebris(*b)) SyncBody(*b, dt);
}

void BulletBackend::SyncBody(PhysicsBodyState& s, float dt) {
    Rigidbody* r = s.rigidbody;
    Transform* t = r->GetTransform();
    btRigidBody* rb = s.rb.get();
    uint32_t version = t->Version();
    bool transformChanged = version != s.transformVersion || !s.inWorld;

    // Shape: children changed, a child's definition or scale changed.
    bool rebuild = s.compound->getNumChildShapes() == 0;
    if (s.childVersions.size() != s.children.size()) rebuild = true;
    for (size_t i = 0; i < s.children.size() && !rebuild; ++i) {
        Collider* c = s.children[i];
        if (!c || c->ShapeVersion() != s.childVersions[i]) {
            rebuild = true;
        } else if (c->GetGameObject() != r->GetGameObject() && c->BackendState() &&
                   c->GetTransform()->Version() != c->BackendState()->transformVersion) {
            rebuild = true;  // a child object moved or scaled under the body (or the body moved)
        }
    }
    if (!rebuild && transformChanged && !Same(ClampScale(t->LossyScale()), s.bodyScale)) rebuild = true;
    Rigidbody::PendingMotion& p = r->Pending();
    int layer = r->GetGameObject()->Layer();
    if (rebuild) RebuildCompound(s);
    if (s.settingsVersion != r->SettingsVersion()) ApplyBodySettings(s);

    if (layer != s.layer) {
        s.layer = layer;
        if (s.inWorld) {
            RemoveFromWorld(s);
            AddToWorld(s);
        }
    }

    if (!s.inWorld) {
        btTransform pose = BodyPose(s, PoseOf(t));
        rb->setWorldTransform(pose);
        rb->setInterpolationWorldTransform(pose);
        rb->setLinearVelocity(s.kinematic ? btVector3(0, 0, 0) : B(r->Velocity()));
        rb->setAngularVelocity(s.kinematic ? btVector3(0, 0, 0) : B(r->AngularVelocity()));
        s.velocityVersion = r->VelocityVersion();
        AddToWorld(s);
        if (!s.kinematic) rb->activate(true);
        s.sweepFrom = pose;
        s.hasSweepFrom = true;
        s.transformVersion = version;
        p.teleported = false;
        transformChanged = false;
    }

    if (dt <= 0) {
        // A query: show the world the transform as it is, and nothing else.
        if (transformChanged) {
            btTransform pose = BodyPose(s, PoseOf(t));
            rb->setWorldTransform(pose);
            rb->setInterpolationWorldTransform(pose);
            RenewBounds(*s.world, rb);
            if (!s.kinematic) s.transformVersion = version;
        }
        return;
    }

    s.movedThisStep = false;
    // Forces, torques and impulses come with a wake-up (Rigidbody; Sleep after them keeps its own
    // mark): without either there are none to give or clear.
    const bool pushed = p.wake || p.sleep;
    if (s.kinematic) {
        bool moving = p.hasMovePosition || p.hasMoveRotation;
        if (moving || transformChanged) {
            btTransform to = PoseOf(t);
            if (p.hasMovePosition) to.setOrigin(B(p.movePosition));
            if (p.hasMoveRotation) to.setRotation(B(p.moveRotation));
            to = BodyPose(s, to);
            bool swept = false;
            if (!p.teleported && s.hasSweepFrom) swept = SweepKinematic(s, s.sweepFrom, to);
            rb->setWorldTransform(to);
            if (moving) {
                s.movedThisStep = true;  // velocity from the motion; the transform follows
            } else {
                rb->setInterpolationWorldTransform(to);
                if (swept) t->SetPosition(G(ObjectPose(s, to).getOrigin()));
            }
            RenewBounds(*s.world, rb);
        }
        p.hasMovePosition = p.hasMoveRotation = false;
    } else {
        bool boundsStale = false;
        if (transformChanged || p.hasMovePosition || p.hasMoveRotation) {
            btTransform pose = PoseOf(t);
            if (p.hasMovePosition) pose.setOrigin(B(p.movePosition));
            if (p.hasMoveRotation) pose.setRotation(B(p.moveRotation));
            pose = BodyPose(s, pose);
            rb->setWorldTransform(pose);
            rb->setInterpolationWorldTransform(pose);
            boundsStale = true;
            // A sleeping body carried by its parent (a level's blocks marching on) stays asleep:
            // it still meets balls and triggers, which are awake.
            if (p.hasMovePosition || p.hasMoveRotation) rb->activate(true);
            p.hasMovePosition = p.hasMoveRotation = false;
        }
        if (s.velocityVersion != r->VelocityVersion()) {
            rb->setLinearVelocity(B(r->Velocity()));
            rb->setAngularVelocity(B(r->AngularVelocity()));
            s.velocityVersion = r->VelocityVersion();
        }
        if (p.sleep) {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setActivationState(ISLAND_SLEEPING);
        }
        if (p.wake) rb->activate(true);
        // The step renews the bounds of awake bodies itself (debris carried by a moving parent
        // would otherwise pay twice each step); only a sleeping one needs it here.
        if (boundsStale && !rb->isActive()) RenewBounds(*s.world, rb);
        if (pushed) ApplyPush(s, dt);
        if (r->Drag() != s.cachedDrag || r->AngularDrag() != s.cachedAngularDrag || dt != s.cachedDt) {
            // Bullet damps v *= (1 - d)^dt; we want v *= 1 / (1 + drag * dt) per step.
            auto damping = [dt](float drag) {
                return drag <= 0 ? 0.0f : 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
            };
            rb->setDamping(damping(r->Drag()), damping(r->AngularDrag()));
            s.cachedDrag = r->Drag();
            s.cachedAngularDrag = r->AngularDrag();
            s.cachedDt = dt;
        }
        // Its speed before the step, with what is given to it, bounds what contacts add. Without a
        // push that adds nothing: the same sum without the zero terms.
        if (pushed) {
            const float speed = rb->getLinearVelocity().length();
            btVector3 impulseDv = B(p.impulse) * rb->getInvMass() + B(p.force) * rb->getInvMass() * dt;
            s.preStepSpeed = speed + impulseDv.length() + gravityLength_ * dt;
        } else {
            s.preStepSpeed = PreStepSpeed(rb->getLinearVelocity().length(), gravityLength_, dt);
        }
    }
    if (pushed) {
        p.force = p.torque = p.impulse = p.angularImpulse = p.angularAcceleration = p.angularVelocityChange = Vector3(0);
        p.forceAtPosition = p.impulseAtPosition = Vector3(0);
    }
    p.wake = p.sleep = p.teleported = false;
    s.transformVersion = t->Version();
}

// The forces, torques and impulses given since the last step.
void BulletBackend::ApplyPush(PhysicsBodyState& s, float dt) {
    btRigidBody* rb = s.rb.get();
    Rigidbody::PendingMotion& p = s.rigidbody->Pending();
    if (s.hasCom) {
        // Turning parts were taken about the origin; about the centre of mass they differ.
        Vector3 arm = G(rb->getWorldTransform().getBasis() * s.com);
        p.torque -= glm::cross(arm, p.forceAtPosition);
        p.angularImpulse -= glm::cross(arm, p.impulseAtPosition);
    }
    if (glm::dot(p.force, p.force) > 0) rb->applyCentralForce(B(p.force));
    if (glm::dot(p.torque, p.torque) > 0) rb->applyTorque(B(p.torque));
    if (glm::dot(p.impulse, p.impulse) > 0) rb->applyCentralImpulse(B(p.impulse));
    if (glm::dot(p.angularImpulse, p.angularImpulse) > 0) rb->applyTorqueImpulse(B(p.angularImpulse));
    Vector3 dw = p.angularAcceleration * dt + p.angularVelocityChange;
    if (glm::dot(dw, dw) > 0) rb->setAngularVelocity(rb->getAngularVelocity() + B(dw));
}

bool BulletBackend::SweepKinematic(PhysicsBodyState& s, const btTransform& from, btTransform& to) {
    btVector3 motion = to.getOrigin() - from.getOrigin();
    float len = motion.length();
    if (len < 1e-6f) return false;
    bool always = s.rigidbody->GetCollisionDetectionMode() == CollisionDetectionMode::Continuous;
    if (!always && len <= 0.5f * s.minExtent) return false;
    if (!s.detect) return false;
    ++sweeps_;
    float best = 1;
    bool hit = false;
    const btCollisionShape* shape = s.rb->getCollisionShape();
    bool direct = shape != s.compound.get();
    int count = direct ? 1 : s.compound->getNumChildShapes();
    for (int i = 0; i < count; ++i) {
        const btCollisionShape* childShape = direct ? shape : s.compound->getChildShape(i);
        if (!childShape->isConvex()) continue;
        auto* convex = static_cast<const btConvexShape*>(childShape);
        // The one collider used directly sits at the body's pose: no child pose to multiply in.
        btTransform a = direct ? from : from * s.compound->getChildTransform(i);
        btTransform b = direct ? to : to * s.compound->getChildTransform(i);
        a.setRotation(b.getRotation());  // sweep the translation only
        KinematicSweep cb(a.getOrigin(), b.getOrigin(), &s);
        TranslationSweep::Run(*s.world, convex, a, b, cb, sweepStack_);
        if (cb.hasHit() && cb.m_closestHitFraction < best) {
            best = cb.m_closestHitFraction;
            hit = true;
        }
    }
    if (!hit) return false;
    float skin = s.rb->getCollisionShape() == s.compound.get() ? kCompoundSweepSkin : kSweepSkin;
    float travel = std::min(len, std::max(0.0f, best * len - skin));
    to.setOrigin(from.getOrigin() + motion * (travel / len));
    return true;
}

void BulletBackend::SyncOwnObject(PhysicsShapeState& s) {
    Collider* c = s.collider;
    Transform* t = c->GetTransform();
    bool rebuilt = false;
    if (s.shapeVersion != c->ShapeVersion() || !s.object) {
        RemoveFromWorld(s);
        BuildShape(s);
        if (!s.shape) {
            s.object.reset();
            return;
        }
        if (!s.object) {
            s.object = std::make_unique<btCollisionObject>();
            s.object->setUserPointer(static_cast<PhysicsObjectInfo*>(&s));
        }
        s.object->setCollisionShape(s.shape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (s.body) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        s.object->setCollisionFlags(flags);
        s.transformVersion = t->Version() - 1;
        rebuilt = true;
    }
    int layer = c->GetGameObject()->Layer();
    if (layer != s.layer) {
        if (s.inWorld) RemoveFromWorld(s);
        s.layer = layer;
    }
    if (t->Version() != s.transformVersion || rebuilt) {
        Vector3 scale = ClampScale(t->LossyScale());
        if (!Same(scale, s.scale)) {
            ApplyScale(s.shape.get(), scale);
            s.scale = scale;
        }
        btTransform pose = PoseOf(t);
        pose.setOrigin(pose.getOrigin() + B(t->Rotation() * (s.centerOffset * scale)));
        s.object->setWorldTransform(pose);
        s.object->setInterpolationWorldTransform(pose);
        s.transformVersion = t->Version();
        if (s.inWorld) RenewBounds(*world_, s.object.get());
        if (s.mirrorInWorld) {
            s.mirror->setWorldTransform(pose);
            s.mirror->setInterpolationWorldTransform(pose);
            RenewBounds(*debris_->world, s.mirror.get());
        }
    }
    AddToWorld(s);
}

// ---- Step --------------------------------------------------------------------------------

void BulletBackend::Step(float dt) {
    triggerOverlaps_.clear();
    steppingBackend = this;
    world_->stepSimulation(dt, 0, dt);
    steppingBackend = nullptr;
    WriteBack();
}

void BulletBackend::StepDebris(float dt) {
    DebrisWorld& d = *debris_;
    if (d.world->getNumCollisionObjects() == 0) return;
    d.triggerOverlaps.clear();
    d.world->stepSimulation(dt, 0, dt);
    for (PhysicsBodyState* b : activeBodies_) {
        if (!b->inWorld || b->world != d.world.get()) continue;
        Transform* t = b->rigidbody->GetTransform();
        btTransform pose;
        if (TakeStepResult(*b, pose)) t->SetPositionAndRotation(G(pose.getOrigin()), G(pose.getRotation()));
        b->transformVersion = t->Version();
    }
    d.pairs.clear();
    GatherFrom(*d.dispatcher, d.pairs);
    DiffPairs(d.pairs, d.keys, d.cur, d.prev, d.changes);
    if (debrisChanges_.empty()) {
        debrisChanges_.swap(d.changes);
    } else {
        // Two steps before the contacts were gathered: what entered in one and left in the other
        // (or the other way round) did neither.
        debrisChanges_.insert(debrisChanges_.end(), d.changes.begin(), d.changes.end());
        SortChanges(debrisChanges_);
        CancelOpposites(debrisChanges_);
    }
    d.changes.clear();
    for (const auto& [o0, o1] : d.triggerOverlaps) AddTriggerPair(o0, o1, debrisPairs_);
    d.triggerOverlaps.clear();
}

// What a step left for a body: its speeds clamped and its velocities recorded; true with the
// object's pose when that is to be written back (a moving body, a kinematic one moved by the step).
bool BulletBackend::TakeStepResult(PhysicsBodyState& b, btTransform& pose) {
    btRigidBody* rb = b.rb.get();
    Rigidbody* r = b.rigidbody;
    if (b.kinematic) {
        const bool moved = b.movedThisStep;
        if (moved) pose = ObjectPose(b, rb->getWorldTransform());
        b.movedThisStep = false;
        b.sweepFrom = rb->getWorldTransform();
        b.hasSweepFrom = true;
        return moved;
    }
    if (rb->isActive()) {
        btVector3 w = rb->getAngularVelocity();
        float maxW = r->MaxAngularVelocity();
        if (w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
        btVector3 v = rb->getLinearVelocity();
        float maxV = b.preStepSpeed + r->MaxDepenetrationVelocity();
        if (v.length2() > maxV * maxV) rb->setLinearVelocity(v * (maxV / v.length()));
        pose = ObjectPose(b, rb->getWorldTransform());
        r->SetSimulatedState(G(rb->getLinearVelocity()), G(rb->getAngularVelocity()), false);
        return true;
    }
    if (!r->IsSleeping()) r->SetSimulatedState(Vector3(0), Vector3(0), true);
    return false;
}

void BulletBackend::WriteBack() {
    for (PhysicsBodyState* b : activeBodies_) {
        if (b->inWorld && b->world != world_.get()) continue;  // stepped with the debris world
        Transform* t = b->rigidbody->GetTransform();
        btTransform pose;
        if (TakeStepResult(*b, pose)) t->SetPositionAndRotation(G(pose.getOrigin()), G(pose.getRotation()));
        b->transformVersion = t->Version();
    }
}

// ---- Contacts ----------------------------------------------------------------------------

Collider* BulletBackend::ResolveCollider(const btCollisionObject* object, int childIndex) {
    PhysicsObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->kind == PhysicsObjectInfo::Shape) return static_cast<PhysicsShapeState*>(info)->collider;
    auto* body = static_cast<PhysicsBodyState*>(info);
    if (body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return body->children[0];
    return body->children[childIndex];
}

void BulletBackend::GatherFrom(btCollisionDispatcher& dispatcher, std::vector<Pair>& out) {
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        PhysicsObjectInfo* i0 = InfoOf(o0);
        PhysicsObjectInfo* i1 = InfoOf(o1);
        if (!i0 || !i1) continue;
        bool trigger = i0->trigger || i1->trigger;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() >= kTouchDistance) continue;
            Collider* c0 = ResolveCollider(o0, pt.m_index0);
            Collider* c1 = ResolveCollider(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Pair p;
            p.trigger = trigger || c0->IsTrigger() || c1->IsTrigger();
            p.distance = pt.getDistance();
            Vector3 n = Vec::Normalized(G(pt.m_normalWorldOnB));  // out of object 1, toward object 0
            if (c0->Serial() < c1->Serial()) {
                p.a = c0, p.b = c1;
                p.normalTowardA = n;
                p.pointOnA = G(pt.getPositionWorldOnA());
                p.pointOnB = G(pt.getPositionWorldOnB());
            } else {
                p.a = c1, p.b = c0;
                p.normalTowardA = -n;
                p.pointOnA = G(pt.getPositionWorldOnB());
                p.pointOnB = G(pt.getPositionWorldOnA());
            }
            p.serialA = p.a->Serial();
            p.serialB = p.b->Serial();
            out.push_back(p);
        }
        // Teleported kinematic bodies and triggers keep stale points otherwise.
        bool kinematic = (i0->body && i0->body->kinematic) || (i1->body && i1->body->kinematic);
        if (trigger || kinematic) m->clearManifold();
    }
}

void BulletBackend::AddTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<Pair>& out) {
    Collider* c0 = ResolveCollider(o0, -1);
    Collider* c1 = ResolveCollider(o1, -1);
    if (!c0 || !c1 || c0 == c1) return;
    Pair p;
    p.trigger = true;
    p.a = c0->Serial() < c1->Serial() ? c0 : c1;
    p.b = p.a == c0 ? c1 : c0;
    p.serialA = p.a->Serial();
    p.serialB = p.b->Serial();
    out.push_back(p);
}

// By serials, changes of one pair in the order they came (std::stable_sort would take a buffer
// from the heap each time).
void BulletBackend::SortChanges(std::vector<PairChange>& changes) {
    for (size_t i = 0; i < changes.size(); ++i) changes[i].order = static_cast<uint32_t>(i);
    std::sort(changes.begin(), changes.end(), [](const PairChange& x, const PairChange& y) {
        if (x.pair.serialA != y.pair.serialA) return x.pair.serialA < y.pair.serialA;
        if (x.pair.serialB != y.pair.serialB) return x.pair.serialB < y.pair.serialB;
        return x.order < y.order;
    });
}

// In a list sorted by serials, a pair that entered in one list and left in another did neither.
void BulletBackend::CancelOpposites(std::vector<PairChange>& changes) {
    auto sameKey = [](const PairChange& x, const PairChange& y) {
        return x.pair.serialA == y.pair.serialA && x.pair.serialB == y.pair.serialB;
    };
    size_t out = 0;
    for (size_t i = 0; i < changes.size();) {
        if (i + 1 < changes.size() && sameKey(changes[i], changes[i + 1]) && changes[i].enter != changes[i + 1].enter) {
            i += 2;
            continue;
        }
        changes[out++] = changes[i++];
    }
    changes.resize(out);
}

void BulletBackend::DiffPairs(const std::vector<Pair>& gathered, std::vector<PairKey>& keys, std::vector<Pair>& cur,
                              std::vector<Pair>& prev, std::vector<PairChange>& changes) {
    // Sorted by serials, the closest point of a pair first, and one entry per pair kept. The keys
    // are sorted instead of the pairs (a few times smaller); of equal points the first is kept.
    keys.clear();
    for (size_t i = 0; i < gathered.size(); ++i) {
        const Pair& p = gathered[i];
        keys.push_back({p.serialA, p.serialB, p.distance, static_cast<uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const PairKey& x, const PairKey& y) {
        if (x.serialA != y.serialA) return x.serialA < y.serialA;
        if (x.serialB != y.serialB) return x.serialB < y.serialB;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.index < y.index;
    });
    cur.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].serialA != keys[i - 1].serialA || keys[i].serialB != keys[i - 1].serialB)
            cur.push_back(gathered[keys[i].index]);

    // Enter: now but not before; exit: before but not now. Both lists are sorted by serials.
    changes.clear();
    size_t i = 0, k = 0;
    auto key = [](const Pair& p) { return std::make_pair(p.serialA, p.serialB); };
    while (i < cur.size() || k < prev.size()) {
        if (k >= prev.size() || (i < cur.size() && key(cur[i]) < key(prev[k]))) {
            changes.push_back({cur[i++], true});
        } else if (i >= cur.size() || key(prev[k]) < key(cur[i])) {
            changes.push_back({prev[k++], false});
        } else {
            ++i, ++k;
        }
    }
    prev.swap(cur);
}

void BulletBackend::GatherContacts() {
    gathered_.clear();
    GatherFrom(*dispatcher_, gathered_);
    // The debris triggers' overlaps of its step; its contacts come as changes (StepDebris).
    gathered_.insert(gathered_.end(), debrisPairs_.begin(), debrisPairs_.end());
    debrisPairs_.clear();
    for (const auto& [o0, o1] : triggerOverlaps_) AddTriggerPair(o0, o1, gathered_);
    DiffPairs(gathered_, keys_, cur_, prev_, changes_);

    // The game's changes and the debris world's, in the order of the serials: as one list of
    // every pair would give them (a pair is in one world at a time; one that moved to the other
    // left one list and entered the other, and did neither).
    const std::vector<PairChange>* changes = &changes_;
    if (!debrisChanges_.empty()) {
        merged_.assign(changes_.begin(), changes_.end());
        merged_.insert(merged_.end(), debrisChanges_.begin(), debrisChanges_.end());
        debrisChanges_.clear();
        SortChanges(merged_);
        CancelOpposites(merged_);
        changes = &merged_;
    }
    events_.clear();
    for (const PairChange& x : *changes) {
        const Pair& p = x.pair;
        PendingEvent e;
        e.enter = x.enter;
        e.trigger = p.trigger;
        e.a = Ref<Collider>(p.a);
        e.b = Ref<Collider>(p.b);
        e.normalTowardA = p.normalTowardA;
        e.pointOnA = p.pointOnA;
        e.pointOnB = p.pointOnB;
        e.distance = p.distance;
        events_.push_back(std::move(e));
    }
}

void BulletBackend::Deliver(const PendingEvent& e, bool toA) {
    Collider* self = toA ? e.a.Get() : e.b.Get();
    Collider* other = toA ? e.b.Get() : e.a.Get();
    if (!self || !other || !self->IsActiveAndEnabled()) return;
    GameObject* go = self->GetGameObject();
    Rigidbody* body = self->AttachedRigidbody();
    GameObject* bodyObject = body && body->GetGameObject() != go ? body->GetGameObject() : nullptr;
    if (e.trigger) {
        CallTrigger(go, other, e.enter);
        if (bodyObject && self->IsActiveAndEnabled()) CallTrigger(bodyObject, other, e.enter);
        return;
    }
    Collision& col = scratch_;
    col.collider = other;
    col.gameObject = other->GetGameObject();
    col.transform = other->GetTransform();
    col.rigidbody = other->AttachedRigidbody();
    Vector3 selfV = body ? body->Velocity() : Vector3(0);
    Vector3 otherV = col.rigidbody ? col.rigidbody->Velocity() : Vector3(0);
    col.relativeVelocity = selfV - otherV;
    col.contacts.clear();
    if (e.enter) {
        ContactPoint cp;
        cp.point = toA ? e.pointOnB : e.pointOnA;
        cp.normal = toA ? e.normalTowardA : -e.normalTowardA;
        cp.separation = e.distance;
        cp.thisCollider = self;
        cp.otherCollider = other;
        col.contacts.push_back(cp);
    }
    CallCollision(go, col, e.enter);
    if (bodyObject && self->IsActiveAndEnabled()) CallCollision(bodyObject, col, e.enter);
}

void BulletBackend::DispatchEvents() {
    dispatching_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        Deliver(events_[i], true);
        Deliver(events_[i], false);
    }
    events_.clear();
    dispatching_ = false;
}

// ---- Queries -----------------------------------------------------------------------------

bool BulletBackend::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0)) return false;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = B(origin), to = B(origin + dir * len);
    RayClosest cb(from, to, layerMask, triggers == QueryTriggerInteraction::Collide);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.point = G(cb.m_hitPointWorld);
    hit.normal = Vec::Normalized(G(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

int BulletBackend::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0)) return 0;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btVector3 from = B(origin), to = B(origin + dir * len);
    RayAll cb(from, to, layerMask, triggers == QueryTriggerInteraction::Collide, hits, len);
    world_->rayTest(from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

bool BulletBackend::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                               float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec::Normalized(direction);
    if (dir == Vector3(0) || !(maxDistance > 0) || !(radius > 0)) return false;
    float len = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), B(origin));
    btTransform to(btQuaternion::getIdentity(), B(origin + dir * len));
    SphereCastCallback cb(from.getOrigin(), to.getOrigin(), layerMask, triggers == QueryTriggerInteraction::Collide);
    world_->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.point = G(cb.m_hitPointWorld);
    hit.normal = Vec::Normalized(G(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * len;
    return true;
}

int BulletBackend::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                 QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return 0;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), B(center)));
    OverlapCallback cb(layerMask, triggers == QueryTriggerInteraction::Collide, out);
    world_->contactTest(&probe, cb);
    return static_cast<int>(out.size());
}
