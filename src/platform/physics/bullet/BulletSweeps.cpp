// Sweeps of kinematic bodies through the broadphase trees.
#include "platform/physics/bullet/BulletInternal.h"

namespace {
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

}  // namespace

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
