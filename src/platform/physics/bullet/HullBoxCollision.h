#pragma once
// Contacts of a convex hull against a static box (a piece of debris against a wall), for the
// debris worlds. Bullet meets a hull and a box with its general convex solver (GJK, and EPA
// inside the margins), costly for every piece against every wall it touches (figures in
// docs/physics.md, Costs). Here every point of the hull is taken into the box's frame
// and each one within reach gives a contact on the face it is nearest to: the contacts of a
// piece's corners and faces against a wall's faces, at a small part of the cost. What it leaves
// out, a piece's edge across a wall's edge with no corner of either inside the other, lasts a
// step or two until a corner is in. The floor is a plane (its own, cheaper algorithm) and
// pieces do not meet each other, so this is what debris meets most.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

class btPersistentManifold;

struct HullBoxContact {
    btVector3 pointOnBox;  // on the box's surface, in world space
    btVector3 normal;      // out of the box, toward the hull, in world space
    btScalar distance;     // of the hull's surface (its points widened by its margin); < 0 inside
};

// The contacts of `hull` at `hullPose` against `box` at `boxPose` closer than `within`: the
// `max` deepest, into `out`. Returns how many.
int HullBoxContacts(const btConvexHullShape& hull, const btTransform& hullPose, const btBoxShape& box,
                    const btTransform& boxPose, btScalar within, HullBoxContact* out, int max);

class HullBoxCollision : public btActivatingCollisionAlgorithm {
public:
    // The most contacts handed to the manifold per step (it keeps four).
    static constexpr int MaxContacts = 8;

    HullBoxCollision(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, bool swapped);
    ~HullBoxCollision() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // A hull against a static box gets this algorithm; any other pair of the two shapes (a box
    // that moves) gets `fallback`, Bullet's own.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* manifold_ = nullptr;
    bool owns_ = false;
    bool swapped_ = false;  // body0 is the box
};
