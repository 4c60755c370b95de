#pragma once
// Engine side: the Bullet world behind PhysicsWorld. Only physics sources include this.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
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
// asks for no sweep; a debris step spent a few percent of its time there.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

// Debris that meets no other debris is spread over this many worlds, each stepped on a thread
// of its own where there is one.
constexpr int kDebrisWorlds = 8;

struct PhysicsShapeState : PhysicsObjectInfo {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;      // unscaled; null when the collider has no shape
    std::unique_ptr<btCollisionObject> object;    // its own object (static solid or trigger)
    std::unique_ptr<btCollisionObject> mirror[kDebrisWorlds];  // its copies in the debris worlds, when debris meets it
    PhysicsBodyState* compoundOwner = nullptr;    // the body whose compound holds the shape
    uint32_t shapeVersion = 0;
    uint32_t transformVersion = 0;
    Vector3 scale{1, 1, 1};
    Vector3 centerOffset{0, 0, 0};  // box or sphere centre, local
    bool inWorld = false;
    bool mirrorInWorld = false;  // the copies are in their worlds
    bool warnedEmpty = false;
};

// Where a parent of debris stood when a debris step started, shared by its pieces.
struct DebrisKickFrame {
    const Transform* parent = nullptr;
    Matrix4 inverse{1.0f};                     // world to the parent's frame
    Quaternion inverseRotation{1, 0, 0, 0};
    uint32_t version = 0;
    // Where it stands when the step is taken in (read once, by its first piece still on it).
    bool nowRead = false;
    Matrix4 nowMatrix{1.0f};
    Quaternion nowRotation{1, 0, 0, 0};
    Vector3 nowScale{1, 1, 1};
};

struct PhysicsBodyState : PhysicsObjectInfo {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> children;          // solid colliders in compound order
    std::vector<uint32_t> childVersions;      // their shape versions when built
    std::vector<Collider*> scratch;
    uint32_t settingsVersion = 0;
    uint32_t velocityVersion = 0;
    uint32_t transformVersion = 0;
    uint32_t childPoseKey = 0;
    btDiscreteDynamicsWorld* world = nullptr;  // the game's or a debris world, while in one
    int debrisWorld = -1;                      // which debris world
    bool inWorld = false;
    bool kinematic = false;
    bool hasSweepFrom = false;
    btTransform sweepFrom;
    Vector3 bodyScale{1, 1, 1};
    float minExtent = 0.5f;  // smallest half extent of the compound, for the sweep rule
    // Centre of mass of the colliders, from the body's origin in its own axes (world units). The
    // Bullet body sits there; the object's transform stays at the origin.
    btVector3 com{0, 0, 0};
    bool hasCom = false;
    // Debris: where its parent and its own local pose stood when its step started, so that the
    // result lands in the parent's frame of then (a parent that moved meanwhile carries it on).
    Vector3 kickLocalPosition{0, 0, 0};
    Quaternion kickLocalRotation{1, 0, 0, 0};
    const Transform* kickParent = nullptr;
    int kickFrame = -1;  // the parent's, in BulletBackend's list of the step in flight
    float kickMaxAngularVelocity = 0, kickMaxDepenetrationVelocity = 0;
    // Debris: what its step left, worked out on the step's thread (DebrisWorld::TakeResults):
    // whether it moved, its velocities, its pose in the parent's frame of the step's start.
    bool stepMoved = false;
    Vector3 stepPosition{0, 0, 0};
    Quaternion stepRotation{1, 0, 0, 0};
    Vector3 stepVelocity{0, 0, 0}, stepAngularVelocity{0, 0, 0};
    // Debris carried on by its parent since its step (a level marching on) while awake: the body
    // follows at the start of its next step, on that step's thread (DebrisWorld::BeforeStep),
    // from the parent's frame `carryFrame` of the step taken in and the pose written back. Until
    // then the main thread settles it itself before anything else reads or changes the body.
    bool carryPending = false;
    int carryFrame = -1;
    // Debris given no push since its last step: `preStepSpeed` is worked out at the start of the
    // next one, on its thread, from the speed it has then (DebrisWorld::BeforeStep).
    bool speedAtStep = false;
    float cachedDrag = -1, cachedAngularDrag = -1, cachedDt = -1;
    float preStepSpeed = 0;
    bool movedThisStep = false;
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
    // Waits for the debris step in flight, writes its poses back and reads its contacts.
    void JoinDebris();
    // Starts the debris worlds' threads now (where they are to be used) rather than at the first
    // debris step, without waiting for them.
    void PrepareDebris();

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers);
    int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers);
    int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                      QueryTriggerInteraction triggers);

    void SetGravity(const Vector3& g);
    void OnLayerMatrixChanged();
    void OnColliderDisabled(Collider* c);
    void OnColliderDestroyed(Collider* c);
    void OnBodyDisabled(Rigidbody* b);
    void OnBodyDestroyed(Rigidbody* b);

    int ObjectCount() const;
    int PairCount() const {
        size_t n = prev_.size();
        for (size_t touching : debrisTouching_) n += touching;
        return static_cast<int>(n);
    }
    int SweepCount() const { return sweeps_; }
    int OverlapCount() const { return world_->getPairCache()->getNumOverlappingPairs() + debrisOverlaps_; }
    int AwakeCount() const;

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
    // A debris world with its own pools, stepping on its own thread when there is one. The
    // thread spins a little for the next step before it sleeps (waking a sleeping core costs
    // more than a debris step in a busy level).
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
        std::vector<PhysicsBodyState*> members;  // its bodies of the step in flight
        std::vector<PhysicsBodyState*> kicked;   // the moving ones among them
        std::vector<Pair> pairs;                // its touching pairs after the step (colliders' trigger switch not yet read)
        // Its own pairs' changes, worked out after each step on its thread against the pairs of the
        // step before (`prev`): most of a busy level's touching pairs are debris on the floor.
        std::vector<Pair> cur, prev;
        std::vector<PairKey> keys;
        std::vector<PairChange> changes;
        const std::vector<DebrisKickFrame>* frames = nullptr;  // their parents' then
        const std::vector<DebrisKickFrame>* carryFrames = nullptr;  // the parents' of the carried bodies
        int bodies = 0;  // debris bodies in it, for spreading new ones
        int awake = 0;   // its moving bodies awake after the step
        float gravityLength = 0;
        std::thread thread;
        std::mutex mutex;
        std::condition_variable wake, doneSignal;
        // Steps asked for, claimed (by its thread or, when that has not begun it, the main
        // thread) and done.
        std::atomic<uint32_t> requested{0}, claimed{0}, completed{0};
        std::atomic<bool> quit{false};
        float dt = 0;  // of the step requested, written before `requested` moves on
        void Work();
        void WarmUp();
        bool Claim(uint32_t step);  // true for the one thread that is to take that step
        void StepNow();
        void Finish(uint32_t step);
        void BeforeStep(float step);
        void TakeResults();
        void GatherPairs();
        void Request(float step);
        bool Done() const { return completed.load(std::memory_order_acquire) == requested.load(std::memory_order_relaxed); }
        void Wait();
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
    // The touching pairs of a dispatcher's manifolds. Without `readColliders` (on a debris thread)
    // the colliders' own trigger switches are left for the main thread to add in, and a manifold
    // gives only its closest point for each pair of colliders.
    static void GatherFrom(btCollisionDispatcher& dispatcher, std::vector<Pair>& out, bool readColliders = true);
    void WriteBack();
    bool TakeStepResult(PhysicsBodyState& b, btTransform& pose);
    static void AddTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<Pair>& out);
    // The debris step: started at the end of a step's sync, taken in (poses written back, contacts
    // read) at the next step's sync, or before anything touches the debris world in between.
    bool IsDebris(const PhysicsBodyState& s) const;
    void KickDebris(float dt);
    void TouchDebris() {
        if (debrisInFlight_) JoinDebris();
    }
    void WriteBackDebris(const std::vector<PhysicsBodyState*>& bodies);
    // A carried body's pose, set now instead of at its next step (see PhysicsBodyState::carryPending).
    void SettleCarry(PhysicsBodyState& s);
    void StartDebrisThreads();
    void PurgePairs(Collider* c);
    void DetachFromCompound(PhysicsShapeState& shape);
    void Deliver(const PendingEvent& e, bool toA);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    // The debris worlds: bodies on debris layers and copies of the static colliders they meet.
    std::unique_ptr<DebrisWorld> debris_[kDebrisWorlds];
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
    // Each debris world's pair changes taken in with its step, for the next GatherContacts, and
    // how many pairs of it touch.
    std::vector<PairChange> debrisChanges_[kDebrisWorlds];
    size_t debrisTouching_[kDebrisWorlds] = {};
    // Colliders whose pairs go while a debris step is in flight: taken out of its worlds' lists
    // when it is taken in (their threads own them until then).
    std::vector<uint64_t> debrisPurged_;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerOverlaps_;
    std::vector<PendingEvent> events_;
    std::vector<DebrisKickFrame> kickFrames_;      // their parents' frames at its start
    std::vector<DebrisKickFrame> carryFrames_;     // the previous step's, for the bodies it carries
    std::vector<Pair> debrisPairs_;                // its contacts, for the next GatherContacts
    bool debrisInFlight_ = false;
    bool debrisThreaded_ = false;  // the step in flight runs on the worlds' threads
    int debrisOverlaps_ = 0, debrisAwake_ = 0;
    Collision scratch_;
    int sweeps_ = 0;
    std::vector<const btDbvtNode*> sweepStack_;  // the sweeps' walk through the broadphase trees
    float gravityLength_ = 0;  // of the game world's gravity
    bool dispatching_ = false;
};
