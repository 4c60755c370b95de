#pragma once
// Engine side: the Bullet world behind PhysicsWorld. Only physics sources include this.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collision.h"
#include "platform/physics/bullet/HullBoxCollision.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Object.h"

class Collider;
class Rigidbody;

// What every Bullet collision object of ours points at (its user pointer).
struct PhysicsObjectInfo {
    enum Kind { Shape, Body };
    Kind kind = Shape;
    struct PhysicsBodyState* body = nullptr;  // the body itself, or the body a trigger moves with
    int layer = 0;
    bool trigger = false;
    bool detect = true;
};

// Bullet's world, less the predictive contacts' work when no body in it sweeps: then they are
// only predicted poses thrown away (every body still gets its hit fraction back to 1). Debris
// asks for no sweep.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

struct PhysicsShapeState : PhysicsObjectInfo {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;    // unscaled; null when the collider has no shape
    std::unique_ptr<btCollisionObject> object;  // its own object (static solid or trigger)
    std::unique_ptr<btCollisionObject> mirror;  // its copy in the debris world, when debris meets it
    PhysicsBodyState* compoundOwner = nullptr;  // the body whose compound holds the shape
    uint32_t shapeVersion = 0;
    uint32_t transformVersion = 0;
    Vector3 scale{1, 1, 1};
    Vector3 centerOffset{0, 0, 0};  // box or sphere centre, local
    bool inWorld = false;
    bool mirrorInWorld = false;  // the copy is in the debris world
    bool warnedEmpty = false;
};

// What the sweep of a kinematic body keeps between steps.
struct BodySweepState {
    bool hasFrom = false;
    btTransform from;    // where the last step left the body: the next sweep starts there
    bool moved = false;  // the sync moved it this step (its pose is written back)
};

// What a dynamic body's step keeps: the damping last handed to Bullet and the speed clamp's base.
struct BodyStepState {
    float drag = -1, angularDrag = -1, dt = -1;
    float preStepSpeed = 0;
};

// A Rigidbody's Bullet side: its compound of colliders and its place in the game's or the
// debris world; the sweep's and the step's own state apart.
struct PhysicsBodyState : PhysicsObjectInfo {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> children;      // solid colliders in compound order
    std::vector<uint32_t> childVersions;  // their shape versions when built
    std::vector<Collider*> scratch;
    uint32_t settingsVersion = 0;
    uint32_t velocityVersion = 0;
    uint32_t transformVersion = 0;
    uint32_t childPoseKey = 0;
    btDiscreteDynamicsWorld* world = nullptr;  // the game's or the debris world, while in one
    bool inWorld = false;
    bool kinematic = false;
    Vector3 bodyScale{1, 1, 1};
    float minExtent = 0.5f;  // smallest half extent of the compound, for the sweep rule and CCD
    // Centre of mass of the colliders, from the body's origin in its own axes (world units). The
    // Bullet body sits there; the object's transform stays at the origin.
    btVector3 com{0, 0, 0};
    bool hasCom = false;
    BodySweepState sweep;
    BodyStepState step;
};

class BulletBackend {
public:
    BulletBackend();
    ~BulletBackend();

    // Before the components' FixedUpdate: new bodies come in where they stand, and kinematic
    // bodies moved since the last step (outside it) are teleported; what FixedUpdate then moves
    // is swept by the next Sync.
    void PreStep();
    // Brings the world up to date. `dt` > 0: before a step (kinematic sweeps run).
    void Sync(float dt);
    void Step(float dt);
    void GatherContacts();
    void DispatchEvents();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers);
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits, float maxDistance,
                   uint32_t layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers);
    int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                      QueryTriggerInteraction triggers);

    void SetGravity(const Vector3& g);
    void OnLayerMatrixChanged();
    void OnColliderDisabled(Collider* c);
    void OnColliderDestroyed(Collider* c);
    void OnBodyDisabled(Rigidbody* b);
    void OnBodyDestroyed(Rigidbody* b);

    int ObjectCount() const;
    int PairCount() const { return static_cast<int>(prev_.size() + debris_->prev.size()); }
    int SweepCount() const { return sweeps_; }
    int OverlapCount() const {
        return world_->getPairCache()->getNumOverlappingPairs() +
               debris_->world->getPairCache()->getNumOverlappingPairs();
    }
    int AwakeCount() const;
    // The game's world and the debris world, read by the benchmarks' raw-Bullet yardstick.
    const btDiscreteDynamicsWorld& GameWorld() const { return *world_; }
    const btDiscreteDynamicsWorld& DebrisStepWorld() const { return *debris_->world; }

    // Bullet's pair callback: trigger pairs of boxes and spheres are tested here directly.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    static void DebrisNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info);

private:
    struct Pair {
        uint64_t serialA = 0, serialB = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        float distance = 0;
        Vector3 normalTowardA{0, 1, 0};
        Vector3 pointOnA{0, 0, 0};
        Vector3 pointOnB{0, 0, 0};
    };
    struct PairKey {
        uint64_t serialA, serialB;
        float distance;
        uint32_t index;  // in the list sorted
    };
    // A pair that began or stopped touching.
    struct PairChange {
        Pair pair;
        bool enter = true;
        uint32_t order = 0;  // where it came in a list sorted from several (SortChanges)
    };
    // Changes by serials, those of one pair in the order they came.
    static void SortChanges(std::vector<PairChange>& changes);
    // In changes sorted by serials, drops a pair that entered in one list and left in another.
    static void CancelOpposites(std::vector<PairChange>& changes);
    // The pairs of `gathered` sorted by serials (a pair's closest point first, the first of
    // equals), one entry per pair, into `cur`; what began touching since `prev` and what stopped
    // into `changes`, in the same order; `cur` then becomes `prev`.
    static void DiffPairs(const std::vector<Pair>& gathered, std::vector<PairKey>& keys, std::vector<Pair>& cur,
                          std::vector<Pair>& prev, std::vector<PairChange>& changes);

public:
    // The world debris steps in, beside the game's, with its own pools.
    struct DebrisWorld {
        struct Dispatcher : btCollisionDispatcher {
            using btCollisionDispatcher::btCollisionDispatcher;
            DebrisWorld* owner = nullptr;
        };
        std::unique_ptr<btDefaultCollisionConfiguration> config;
        HullBoxCollision::CreateFunc hullBox, boxHull;  // pieces against walls
        std::unique_ptr<Dispatcher> dispatcher;
        std::unique_ptr<btDbvtBroadphase> broadphase;
        std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
        std::unique_ptr<DynamicsWorld> world;
        std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerOverlaps;
        // Its touching pairs, compared after each step with those of the step before (`prev`) on
        // their own: most of a busy level's touching pairs are debris on the floor, and the
        // game's list is sorted each step.
        std::vector<Pair> pairs, cur, prev;
        std::vector<PairKey> keys;
        std::vector<PairChange> changes;
    };

    // The collider behind a Bullet object and a child index (compound) of a contact or hit.
    static Collider* ResolveCollider(const btCollisionObject* object, int childIndex);

private:
    struct PendingEvent {
        bool enter = true;
        bool trigger = false;
        Ref<Collider> a, b;
        Vector3 normalTowardA{0, 1, 0};
        Vector3 pointOnA{0, 0, 0};
        Vector3 pointOnB{0, 0, 0};
        float distance = 0;
    };

    PhysicsShapeState* StateOf(Collider* c);
    PhysicsBodyState* StateOf(Rigidbody* b);
    void RefreshRoles();
    void BuildShape(PhysicsShapeState& s);
    void SyncBody(PhysicsBodyState& s, float dt);
    void SyncOwnObject(PhysicsShapeState& s);
    void RebuildCompound(PhysicsBodyState& s);
    bool RescaleCompound(PhysicsBodyState& s);
    void ApplyBodySettings(PhysicsBodyState& s);
    void ApplyMass(PhysicsBodyState& s);
    void ApplyPush(PhysicsBodyState& s, float dt);
    void AddToWorld(PhysicsBodyState& s);
    void RemoveFromWorld(PhysicsBodyState& s);
    void AddToWorld(PhysicsShapeState& s);
    void RemoveFromWorld(PhysicsShapeState& s);
    bool SweepKinematic(PhysicsBodyState& s, const btTransform& from, btTransform& to);
    bool NeedsMirror(const PhysicsShapeState& s) const;
    // The touching pairs of a dispatcher's manifolds.
    static void GatherFrom(btCollisionDispatcher& dispatcher, std::vector<Pair>& out);
    void WriteBack();
    bool TakeStepResult(PhysicsBodyState& b, btTransform& pose);
    static void AddTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<Pair>& out);
    bool IsDebris(const PhysicsBodyState& s) const;
    // Steps the debris world by `dt` right after its bodies' sync, writes its poses back and
    // compares its pairs with the last step's.
    void StepDebris(float dt);
    void PurgePairs(Collider* c);
    void DetachFromCompound(PhysicsShapeState& shape);
    void Deliver(const PendingEvent& e, bool toA);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    // The debris world: bodies on debris layers and copies of the static colliders they meet.
    std::unique_ptr<DebrisWorld> debris_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSphereShape> emptyShape_;  // stands in for a body without colliders

    std::vector<std::unique_ptr<PhysicsShapeState>> shapes_;
    std::vector<std::unique_ptr<PhysicsBodyState>> bodies_;
    std::vector<PhysicsShapeState*> activeShapes_;
    std::vector<PhysicsBodyState*> activeBodies_;
    uint32_t seenStructure_ = 0;
    std::vector<Pair> prev_, cur_, gathered_;
    std::vector<PairKey> keys_;
    std::vector<PairChange> changes_, merged_;
    // The debris world's pair changes since the last GatherContacts.
    std::vector<PairChange> debrisChanges_;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerOverlaps_;
    std::vector<PendingEvent> events_;
    std::vector<Pair> debrisPairs_;  // its triggers' overlaps, for the next GatherContacts
    Collision scratch_;
    int sweeps_ = 0;
    std::vector<const btDbvtNode*> sweepStack_;  // the sweeps' walk through the broadphase trees
    float gravityLength_ = 0;                    // of the game world's gravity
    static BulletBackend* stepping_;             // the backend in its game world's step, for NearCallback
    bool dispatching_ = false;
};
