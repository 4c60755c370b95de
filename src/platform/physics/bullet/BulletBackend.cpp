// The world: set-up, bodies and colliders coming and leaving, the sync before a step, the step.
#include "platform/physics/bullet/BulletInternal.h"

namespace {
// A body's speed before a step with nothing given to it: what it has plus what gravity adds.
float PreStepSpeed(float speed, float gravityLength, float dt) { return speed + gravityLength * dt; }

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
}  // namespace

// ---- Set-up ------------------------------------------------------------------------------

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
    // Room for as many touching pairs as each world has pooled manifolds (and their changes), so
    // that a step with more pieces touching than ever before does not grow the lists mid-play.
    for (std::vector<Pair>* list : {&d->pairs, &d->cur, &d->prev}) list->reserve(256);
    d->keys.reserve(256);
    d->changes.reserve(512);
    for (std::vector<Pair>* list : {&gathered_, &cur_, &prev_}) list->reserve(1024);
    keys_.reserve(1024);
    changes_.reserve(2048);
    merged_.reserve(2048);
    debrisChanges_.reserve(512);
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
    if (activeShapes_.capacity() < shapes_.size()) activeShapes_.reserve(2 * shapes_.size());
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
    // Room for the usual few solid colliders of one body (a compound of more grows once).
    constexpr size_t kChildRoom = 4;
    s->children.reserve(kChildRoom);
    s->childVersions.reserve(kChildRoom);
    s->scratch.reserve(kChildRoom);
    PhysicsBodyState* raw = s.get();
    bodies_.push_back(std::move(s));
    if (activeBodies_.capacity() < bodies_.size()) activeBodies_.reserve(2 * bodies_.size());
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
    s->sweep.hasFrom = false;
    activeBodies_.erase(std::remove(activeBodies_.begin(), activeBodies_.end(), s), activeBodies_.end());
    for (Collider* c : s->children)
        if (c) PurgePairs(c);
    // Its colliders may become static ones meanwhile (and rebuild their shapes): let go of them.
    while (s->compound->getNumChildShapes() > 0)
        s->compound->removeChildShapeByIndex(s->compound->getNumChildShapes() - 1);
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
        debris_->world->addCollisionObject(mirror.get(), btBroadphaseProxy::DefaultFilter,
                                           btBroadphaseProxy::AllFilter);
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
        b->sweep.from = pose;
        b->sweep.hasFrom = true;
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
    // A body whose layer moved it between the worlds changes world before either steps, so
    // that its touching pairs leave one world's list and enter the other's in the same step
    // (and cancel: for the game they neither ended nor began).
    for (PhysicsBodyState* b : activeBodies_) {
        if (!b->inWorld) continue;
        const int layer = b->rigidbody->GetGameObject()->Layer();
        if (IsDebris(*b) == Physics::IsDebrisLayer(layer)) continue;
        b->layer = layer;
        RemoveFromWorld(*b);
        AddToWorld(*b);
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
        s.sweep.from = pose;
        s.sweep.hasFrom = true;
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

    s.sweep.moved = false;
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
            if (!p.teleported && s.sweep.hasFrom) swept = SweepKinematic(s, s.sweep.from, to);
            rb->setWorldTransform(to);
            if (moving) {
                s.sweep.moved = true;  // velocity from the motion; the transform follows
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
        if (r->Drag() != s.step.drag || r->AngularDrag() != s.step.angularDrag || dt != s.step.dt) {
            // Bullet damps v *= (1 - d)^dt; we want v *= 1 / (1 + drag * dt) per step.
            auto damping = [dt](float drag) {
                return drag <= 0 ? 0.0f : 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
            };
            rb->setDamping(damping(r->Drag()), damping(r->AngularDrag()));
            s.step.drag = r->Drag();
            s.step.angularDrag = r->AngularDrag();
            s.step.dt = dt;
        }
        // Its speed before the step, with what is given to it, bounds what contacts add. Without a
        // push that adds nothing: the same sum without the zero terms.
        if (pushed) {
            const float speed = rb->getLinearVelocity().length();
            btVector3 impulseDv = B(p.impulse) * rb->getInvMass() + B(p.force) * rb->getInvMass() * dt;
            s.step.preStepSpeed = speed + impulseDv.length() + gravityLength_ * dt;
        } else {
            s.step.preStepSpeed = PreStepSpeed(rb->getLinearVelocity().length(), gravityLength_, dt);
        }
    }
    if (pushed) {
        p.force = p.torque = p.impulse = p.angularImpulse = p.angularAcceleration = p.angularVelocityChange =
            Vector3(0);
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
    stepping_ = this;
    world_->stepSimulation(dt, 0, dt);
    stepping_ = nullptr;
    WriteBack();
}

// What a step left for a body: its speeds clamped and its velocities recorded; true with the
// object's pose when that is to be written back (a moving body, a kinematic one moved by the step).
bool BulletBackend::TakeStepResult(PhysicsBodyState& b, btTransform& pose) {
    btRigidBody* rb = b.rb.get();
    Rigidbody* r = b.rigidbody;
    if (b.kinematic) {
        const bool moved = b.sweep.moved;
        if (moved) pose = ObjectPose(b, rb->getWorldTransform());
        b.sweep.moved = false;
        b.sweep.from = rb->getWorldTransform();
        b.sweep.hasFrom = true;
        return moved;
    }
    if (rb->isActive()) {
        btVector3 w = rb->getAngularVelocity();
        float maxW = r->MaxAngularVelocity();
        if (w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
        btVector3 v = rb->getLinearVelocity();
        float maxV = b.step.preStepSpeed + r->MaxDepenetrationVelocity();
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
