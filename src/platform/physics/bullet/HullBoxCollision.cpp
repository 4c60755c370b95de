/*
 * Collides a convex hull with a static box by testing the hull's points in the box's frame. The
 * create function builds the algorithm for a pair or hands the pair to a fallback;
 * processCollision then gathers contacts through HullBoxContacts and feeds them to a manifold.
 * That manifold is either borrowed or made here, and ownership decides whether this code
 * refreshes, reports and releases it. The swapped flag records that the box came first, so both
 * shapes keep their roles in either order.
 */
#include "platform/physics/bullet/HullBoxCollision.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <new>

#include "platform/core/Assert.h"

int HullBoxContacts(const btConvexHullShape& hull, const btTransform& hullPose, const btBoxShape& box,
                    const btTransform& boxPose, btScalar within, HullBoxContact* out, int max) {
    if (max <= 0) return 0;
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btTransform toBox = boxPose.inverseTimes(hullPose);
    const btVector3& scale = hull.getLocalScaling();
    const btScalar margin = hull.getMargin();
    const btScalar reach = within + margin;  // how far outside the box a point may lie
    const btVector3* points = hull.getUnscaledPoints();
    const int count = hull.getNumPoints();
    int found = 0;
    int shallowest = 0;  // of the contacts found, once there are `max`
    for (int i = 0; i < count; ++i) {
        const btVector3 p = toBox(points[i] * scale);
        btVector3 nearest = p;
        nearest.setMax(-half);
        nearest.setMin(half);
        const btVector3 outside = p - nearest;
        const btScalar gap2 = outside.length2();
        btVector3 normal(0, 0, 0);
        btScalar distance;
        btVector3 onBox;
        if (gap2 > 0) {
            // Compared squared, so that points out of reach cost no square root.
            if (gap2 >= reach * reach) continue;
            distance = btSqrt(gap2);
            normal = outside / distance;
            onBox = nearest;
        } else {
            // Inside: out through the nearest face.
            const btVector3 room = half - p.absolute();
            const int axis = room.minAxis();
            const btScalar side = p[axis] >= 0 ? btScalar(1) : btScalar(-1);
            normal[axis] = side;
            distance = -room[axis];
            onBox = p;
            onBox[axis] = side * half[axis];
        }
        // The margin moves the hull's surface outward: a point 0.05 outside with a margin of 0.04
        // is 0.01 away.
        distance -= margin;
        if (distance >= within) continue;
        HullBoxContact contact{boxPose * onBox, boxPose.getBasis() * normal, distance};
        if (found < max) {
            out[found++] = contact;
            // The shallowest contact matters only once the buffer is full, as the one to give up
            // next. With max 2 and distances -0.1 and 0.01 held, a new -0.05 replaces 0.01 and
            // becomes the next to go.
            if (found == max)
                for (int k = 1; k < found; ++k)
                    if (out[k].distance > out[shallowest].distance) shallowest = k;
        } else if (distance < out[shallowest].distance) {
            out[shallowest] = contact;
            for (int k = 0; k < found; ++k)
                if (out[k].distance > out[shallowest].distance) shallowest = k;
        }
    }
    return found;
}

HullBoxCollision::HullBoxCollision(const btCollisionAlgorithmConstructionInfo& info,
                                   const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                   bool swapped)
    : btActivatingCollisionAlgorithm(info, body0, body1), swapped_(swapped) {
    const btCollisionObject* hull = (swapped ? body1 : body0)->getCollisionObject();
    const btCollisionObject* box = (swapped ? body0 : body1)->getCollisionObject();
    if (info.m_manifold) {
        manifold_ = info.m_manifold;  // a compound's, shared by its children
    } else if (m_dispatcher->needsCollision(hull, box)) {
        // Created as hull then box whatever the pair's order, because the contacts treat the box
        // as the manifold's B.
        manifold_ = m_dispatcher->getNewManifold(hull, box);
        owns_ = true;
    }
}

HullBoxCollision::~HullBoxCollision() {
    if (owns_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void HullBoxCollision::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                        const btDispatcherInfo&, btManifoldResult* result) {
    // No manifold was given or made when the dispatcher ruled the pair out.
    if (!manifold_) return;
    const btCollisionObjectWrapper* hull = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* box = swapped_ ? body0 : body1;
    result->setPersistentManifold(manifold_);
    HullBoxContact contacts[MaxContacts];
    const int n =
        HullBoxContacts(*static_cast<const btConvexHullShape*>(hull->getCollisionShape()), hull->getWorldTransform(),
                        *static_cast<const btBoxShape*>(box->getCollisionShape()), box->getWorldTransform(),
                        manifold_->getContactBreakingThreshold(), contacts, MaxContacts);
    RC_ASSERT(n >= 0 && n <= MaxContacts);
    // As Bullet's convex-plane pair: the normal and the point are the box's (the manifold's B).
    for (int i = 0; i < n; ++i)
        result->addContactPoint(contacts[i].normal, contacts[i].pointOnBox, contacts[i].distance);
    // Drops cached points that have since moved apart. A borrowed manifold is left to its owner,
    // since other children may still add to it.
    if (owns_ && manifold_->getNumContacts()) result->refreshContactPoints();
}

void HullBoxCollision::getAllContactManifolds(btManifoldArray& manifolds) {
    // A borrowed manifold is its owner's to report; listing it here could make it appear twice.
    if (manifold_ && owns_) manifolds.push_back(manifold_);
}

btCollisionAlgorithm* HullBoxCollision::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                             const btCollisionObjectWrapper* body0,
                                                                             const btCollisionObjectWrapper* body1) {
    const btCollisionObjectWrapper* box = m_swapped ? body0 : body1;
    if (!box->getCollisionObject()->isStaticObject())
        return fallback ? fallback->CreateCollisionAlgorithm(info, body0, body1) : nullptr;
    // The dispatcher owns this memory and takes it back itself, so the object must not be deleted
    // directly.
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(HullBoxCollision));
    return new (memory) HullBoxCollision(info, body0, body1, m_swapped);
}
