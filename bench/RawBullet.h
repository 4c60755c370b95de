#pragma once
// The raw-Bullet yardstick: plain Bullet stepping the same bodies as the game, in the same run.
//
// `Mirror()` copies what the game's two Bullet worlds hold (the game's world and the debris
// world, less the debris world's copies of static colliders) into one plain
// btDiscreteDynamicsWorld: the same shapes (cloned: boxes, spheres, planes, hulls, compounds),
// the same kinds (static, kinematic, dynamic, trigger), masses, damping, friction, poses,
// velocities and sleep states. `Step()` then steps that world once by the same fixed step.
// Called after each game frame, the raw world starts every step from the game's state, so both
// step the same scene frame after frame.
//
// What the raw world is: Bullet's defaults (btDefaultCollisionConfiguration, btDbvtBroadphase,
// btSequentialImpulseConstraintSolver with 10 iterations, every AABB updated every step, Bullet's
// own collision algorithms) with one thing of the game's: its pair filter (the layer matrix, the
// collision switches, no pair without a body, a body never meets its own triggers), so that both
// worlds look at the same pairs. What it leaves out of the game's step: the sync of transforms,
// the balls' sweeps, reading contacts and calling the game's handlers. The mirroring itself is
// not timed.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/physics/bullet/BulletBackend.h"

class RawBullet {
public:
    RawBullet() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        const Vector3 g = Physics::Gravity();
        world_.setGravity(btVector3(g.x, g.y, g.z));
    }
    ~RawBullet() {
        for (auto& [source, e] : entries_) Remove(e);
    }

    // Brings the raw world to the state the game's worlds are in now. Objects the game dropped
    // leave first, so that no pair test reads what the game has freed.
    void Mirror(const btDiscreteDynamicsWorld& game, const btDiscreteDynamicsWorld& debris) {
        ++generation_;
        ForEachSource(game, false, [this](const btCollisionObject* src, const btRigidBody* body) { Keep(src, body); });
        ForEachSource(debris, true, [this](const btCollisionObject* src, const btRigidBody* body) { Keep(src, body); });
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.generation != generation_) {
                Remove(it->second);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        auto update = [this](const btCollisionObject* src, const btRigidBody* body) {
            Entry& e = entries_[src];
            if (!e.object && !Add(src, body, e)) {
                entries_.erase(src);
                ++skipped_;
                return;
            }
            Copy(src, body, e);
        };
        ForEachSource(game, false, update);
        ForEachSource(debris, true, update);
    }

    // One step of `dt`; returns its milliseconds.
    double Step(float dt) {
        const auto t0 = std::chrono::steady_clock::now();
        world_.stepSimulation(dt, 0);
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }

    int Objects() const { return world_.getNumCollisionObjects(); }
    // The largest difference between a copy's bounds and its source's, in world units: a check
    // that the copies are the same shapes where they stand.
    float BoundsError() const {
        float worst = 0;
        for (const auto& [source, e] : entries_) {
            if (source->getCollisionShape()->getShapeType() == STATIC_PLANE_PROXYTYPE) continue;
            btVector3 a0, a1, b0, b1;
            source->getCollisionShape()->getAabb(source->getWorldTransform(), a0, a1);
            e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), b0, b1);
            for (int k = 0; k < 3; ++k) worst = std::max({worst, std::fabs(a0[k] - b0[k]), std::fabs(a1[k] - b1[k])});
        }
        return worst;
    }
    int Overlaps() { return world_.getPairCache()->getNumOverlappingPairs(); }
    int Skipped() const { return skipped_; }
    // Pairs with a contact point after the last step.
    int Touching() {
        int n = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i)
            n += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts() > 0;
        return n;
    }

private:
    struct Entry {
        std::unique_ptr<btCollisionShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> children;
        std::unique_ptr<btCollisionObject> object;
        const btCollisionShape* sourceShape = nullptr;
        int sourceFlags = 0;
        unsigned generation = 0;
    };

    // The game's pair rule, read from the object's user pointer (copied from the game's object).
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            auto* a = static_cast<const PhysicsObjectInfo*>(
                static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            auto* b = static_cast<const PhysicsObjectInfo*>(
                static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            if (!a || !b || !a->detect || !b->detect) return false;
            if (!a->body && !b->body) return false;
            if (a->body && a->body == b->body) return false;
            return (Physics::LayerCollisionMask(a->layer) & (1u << b->layer)) != 0;
        }
    };

    std::unique_ptr<btCollisionShape> Clone(const btCollisionShape* s, Entry& e) {
        std::unique_ptr<btCollisionShape> out;
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                // Bullet keeps a box's scaled half extents less the margin; built from the unscaled
                // ones with the margin and scaled below, the copy has the same numbers.
                auto* box = static_cast<const btBoxShape*>(s);
                const btScalar m = box->getMargin();
                const btVector3 unscaled =
                    (box->getImplicitShapeDimensions() + btVector3(m, m, m)) / box->getLocalScaling();
                auto copy = std::make_unique<btBoxShape>(unscaled);
                copy->setMargin(m);
                out = std::move(copy);
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                auto* sphere = static_cast<const btSphereShape*>(s);  // keeps its radius unscaled
                out = std::make_unique<btSphereShape>(sphere->getImplicitShapeDimensions().x());
                break;
            }
            case STATIC_PLANE_PROXYTYPE: {
                auto* plane = static_cast<const btStaticPlaneShape*>(s);
                out = std::make_unique<btStaticPlaneShape>(plane->getPlaneNormal(), plane->getPlaneConstant());
                break;
            }
            case CONVEX_HULL_SHAPE_PROXYTYPE: {
                auto* hull = static_cast<const btConvexHullShape*>(s);
                auto copy = std::make_unique<btConvexHullShape>(&hull->getUnscaledPoints()->x(), hull->getNumPoints());
                copy->setMargin(hull->getMargin());
                out = std::move(copy);
                break;
            }
            case COMPOUND_SHAPE_PROXYTYPE: {
                auto* compound = static_cast<const btCompoundShape*>(s);
                auto copy = std::make_unique<btCompoundShape>(false, compound->getNumChildShapes());
                for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                    std::unique_ptr<btCollisionShape> child = Clone(compound->getChildShape(i), e);
                    if (!child) return nullptr;
                    copy->addChildShape(compound->getChildTransform(i), child.get());
                    e.children.push_back(std::move(child));
                }
                out = std::move(copy);
                break;
            }
            default:
                return nullptr;
        }
        out->setLocalScaling(s->getLocalScaling());
        return out;
    }

    // Shrinking pieces rescale their shapes from step to step.
    static void CopyScaling(const btCollisionShape* from, btCollisionShape* to) {
        if (from->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* a = static_cast<const btCompoundShape*>(from);
            auto* b = static_cast<btCompoundShape*>(to);
            bool changed = false;
            for (int i = 0; i < a->getNumChildShapes() && i < b->getNumChildShapes(); ++i) {
                if (!(a->getChildShape(i)->getLocalScaling() == b->getChildShape(i)->getLocalScaling())) {
                    b->getChildShape(i)->setLocalScaling(a->getChildShape(i)->getLocalScaling());
                    changed = true;
                }
                b->updateChildTransform(i, a->getChildTransform(i), false);
            }
            if (changed) b->recalculateLocalAabb();
        } else if (!(from->getLocalScaling() == to->getLocalScaling())) {
            to->setLocalScaling(from->getLocalScaling());
        }
    }

    // The game's objects, less the debris world's copies of static colliders.
    template <class F>
    static void ForEachSource(const btDiscreteDynamicsWorld& w, bool debris, F&& f) {
        const btCollisionObjectArray& objects = w.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* src = objects[i];
            const btRigidBody* body = btRigidBody::upcast(src);
            if (debris && (!body || src->isStaticObject())) continue;
            f(src, body);
        }
    }

    // Marks the copy of `src` as still wanted, unless it no longer matches it.
    void Keep(const btCollisionObject* src, const btRigidBody* srcBody) {
        auto it = entries_.find(src);
        if (it == entries_.end()) return;
        Entry& e = it->second;
        if (e.sourceShape != src->getCollisionShape() || e.sourceFlags != src->getCollisionFlags() ||
            (btRigidBody::upcast(e.object.get()) != nullptr) != (srcBody != nullptr))
            return;
        e.generation = generation_;
        e.object->setUserPointer(src->getUserPointer());
    }

    bool Add(const btCollisionObject* src, const btRigidBody* srcBody, Entry& e) {
        e.shape = Clone(src->getCollisionShape(), e);
        if (!e.shape) return false;
        e.sourceShape = src->getCollisionShape();
        e.sourceFlags = src->getCollisionFlags();
        auto* info = static_cast<const PhysicsObjectInfo*>(src->getUserPointer());
        const bool hasBody = info && info->body;
        const int group = hasBody ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
        const int mask =
            hasBody ? btBroadphaseProxy::AllFilter : (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        if (srcBody) {
            const btScalar mass = srcBody->getInvMass() > 0 ? 1 / srcBody->getInvMass() : 0;
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, e.shape.get());
            auto body = std::make_unique<btRigidBody>(ci);
            body->setCollisionFlags(src->getCollisionFlags());
            body->setUserPointer(src->getUserPointer());
            world_.addRigidBody(body.get(), group, mask);
            e.object = std::move(body);
        } else {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(e.shape.get());
            object->setCollisionFlags(src->getCollisionFlags());
            object->setUserPointer(src->getUserPointer());
            object->setWorldTransform(src->getWorldTransform());
            world_.addCollisionObject(object.get(), group, mask);
            e.object = std::move(object);
        }
        return true;
    }

    static void Copy(const btCollisionObject* src, const btRigidBody* srcBody, Entry& e) {
        btCollisionObject* o = e.object.get();
        CopyScaling(src->getCollisionShape(), e.shape.get());
        o->setUserPointer(src->getUserPointer());
        o->setWorldTransform(src->getWorldTransform());
        o->setInterpolationWorldTransform(src->getInterpolationWorldTransform());
        o->setFriction(src->getFriction());
        o->setRestitution(src->getRestitution());
        o->setRollingFriction(src->getRollingFriction());
        o->setContactProcessingThreshold(src->getContactProcessingThreshold());
        o->setCcdMotionThreshold(src->getCcdMotionThreshold());
        o->setCcdSweptSphereRadius(src->getCcdSweptSphereRadius());
        if (srcBody) {
            auto* body = static_cast<btRigidBody*>(o);
            const btScalar invMass = srcBody->getInvMass();
            const btVector3 invInertia = srcBody->getInvInertiaDiagLocal();
            auto inverse = [](btScalar v) { return v > 0 ? 1 / v : 0; };
            body->setMassProps(invMass > 0 ? 1 / invMass : 0,
                               btVector3(inverse(invInertia.x()), inverse(invInertia.y()), inverse(invInertia.z())));
            body->setDamping(srcBody->getLinearDamping(), srcBody->getAngularDamping());
            body->setGravity(srcBody->getGravity());
            body->setLinearFactor(srcBody->getLinearFactor());
            body->setAngularFactor(srcBody->getAngularFactor());
            body->setLinearVelocity(srcBody->getLinearVelocity());
            body->setAngularVelocity(srcBody->getAngularVelocity());
            body->setInterpolationLinearVelocity(srcBody->getInterpolationLinearVelocity());
            body->setInterpolationAngularVelocity(srcBody->getInterpolationAngularVelocity());
            body->setSleepingThresholds(srcBody->getLinearSleepingThreshold(), srcBody->getAngularSleepingThreshold());
            body->updateInertiaTensor();
        }
        o->forceActivationState(src->getActivationState());
        o->setDeactivationTime(src->getDeactivationTime());
    }

    void Remove(Entry& e) {
        if (!e.object) return;
        if (auto* body = btRigidBody::upcast(e.object.get()))
            world_.removeRigidBody(body);
        else
            world_.removeCollisionObject(e.object.get());
        e.object.reset();
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    Filter filter_;
    std::unordered_map<const btCollisionObject*, Entry> entries_;
    unsigned generation_ = 0;
    int skipped_ = 0;
};
