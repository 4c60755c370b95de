// Trigger overlaps of boxes and spheres, tested without the narrow phase.
#include "platform/physics/bullet/BulletInternal.h"

namespace {
// ---- Trigger overlaps without the narrow phase --------------------------------------------
// A trigger only needs to know whether it overlaps; Bullet's general convex test would run a
// penetration solver every step for every ball inside the arena. Boxes and spheres are tested
// here directly; other shapes go through Bullet.

bool ObbOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    // Separating-axis test: the boxes are apart when their projections leave a gap on one of
    // fifteen axes, the three face normals of each box and the nine cross products of their edges.
    // Each loop compares the distance between centres along an axis with the summed reach of both
    // boxes and returns at the first gap. Boxes that just touch count as overlapping.
    const btMatrix3x3 ra = ta.getBasis(), rbm = tb.getBasis();
    btMatrix3x3 r = ra.transposeTimes(rbm);  // b's axes in a's frame
    btVector3 d = tb.getOrigin() - ta.getOrigin();
    btVector3 t(ra.getColumn(0).dot(d), ra.getColumn(1).dot(d), ra.getColumn(2).dot(d));  // in a's frame
    // Widened a little because nearly parallel edges have a cross product close to zero, where
    // rounding alone could report a gap.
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
    // The axis is a's edge i crossed with b's edge j, left unnormalised: its length scales the
    // distance and both reaches alike. For i = 0 it is (0, -r[2][j], r[1][j]) in a's frame, hence
    // p = t[2] * r[1][j] - t[1] * r[2][j].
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

// Clamps the centre to the box in the box's frame and compares squared distances. With half
// extents of 1, a centre at (2, 0, 0) clamps to (1, 0, 0), so a radius of 1 just touches and
// counts. A centre inside clamps to itself, at distance 0.
bool SphereObbOverlap(const btVector3& center, float radius, const btTransform& box, const btVector3& half) {
    btVector3 local = box.invXform(center);
    btVector3 closest(Mathf::Clamp(local.x(), -half.x(), half.x()), Mathf::Clamp(local.y(), -half.y(), half.y()),
                      Mathf::Clamp(local.z(), -half.z(), half.z()));
    return (local - closest).length2() <= radius * radius;
}

// 1 overlap, 0 apart, -1 not a pair this test handles.
int SimpleOverlap(const btCollisionObject* a, const btCollisionObject* b) {
    // Only the root shapes are looked at, so a box held in a compound yields -1.
    const btCollisionShape* sa = a->getCollisionShape();
    const btCollisionShape* sb = b->getCollisionShape();
    int ta = sa->getShapeType(), tb = sb->getShapeType();
    const float slack = kTouchDistance;
    // Each shape takes half of the touch distance, so spheres of radius 1 and 2 overlap up to a
    // centre distance of 3 + kTouchDistance.
    auto half = [slack](const btCollisionShape* s) {
        return static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin() + btVector3(slack, slack, slack) * 0.5f;
    };
    auto radius = [slack](const btCollisionShape* s) {
        return static_cast<const btSphereShape*>(s)->getRadius() + slack * 0.5f;
    };
    if (ta == BOX_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE)
        return ObbOverlap(a->getWorldTransform(), half(sa), b->getWorldTransform(), half(sb)) ? 1 : 0;
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE)
        return SphereObbOverlap(a->getWorldTransform().getOrigin(), radius(sa), b->getWorldTransform(), half(sb)) ? 1
                                                                                                                  : 0;
    if (ta == BOX_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE)
        return SphereObbOverlap(b->getWorldTransform().getOrigin(), radius(sb), a->getWorldTransform(), half(sa)) ? 1
                                                                                                                  : 0;
    if (ta == SPHERE_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE) {
        float r = radius(sa) + radius(sb);
        return (a->getWorldTransform().getOrigin() - b->getWorldTransform().getOrigin()).length2() <= r * r ? 1 : 0;
    }
    return -1;
}

}  // namespace

// Bullet's near callback is a plain function without a user pointer, so it finds the collecting
// backend here. While this is null, trigger pairs take Bullet's default path too.
BulletBackend* BulletBackend::stepping_ = nullptr;

void BulletBackend::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // One object without contact response makes this a trigger pair. A pair answered here returns
    // before Bullet can make a manifold for it.
    if (stepping_ && (!a->hasContactResponse() || !b->hasContactResponse())) {
        int overlap = SimpleOverlap(a, b);
        if (overlap >= 0) {
            if (overlap == 1) stepping_->triggerOverlaps_.push_back({a, b});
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
            // The cast is unchecked: this callback may only be installed on a
            // DebrisWorld::Dispatcher.
            if (overlap == 1)
                static_cast<DebrisWorld::Dispatcher&>(dispatcher).owner->triggerOverlaps.push_back({a, b});
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void BulletBackend::AddTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<Pair>& out) {
    Collider* c0 = ResolveCollider(o0, -1);
    Collider* c1 = ResolveCollider(o1, -1);
    if (!c0 || !c1 || c0 == c1) return;
    Pair p;
    p.trigger = true;
    // Ordered by serial, so the same two colliders give the same pair whichever object came first:
    // serials 7 and 3 are stored as 3, 7.
    p.a = c0->Serial() < c1->Serial() ? c0 : c1;
    p.b = p.a == c0 ? c1 : c0;
    p.serialA = p.a->Serial();
    p.serialB = p.b->Serial();
    out.push_back(p);
}
