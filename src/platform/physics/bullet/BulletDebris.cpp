// The debris world: which bodies step there, the static colliders copied into it, its step.
#include "platform/physics/bullet/BulletInternal.h"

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

bool BulletBackend::IsDebris(const PhysicsBodyState& s) const {
    if (s.inWorld) return s.world != world_.get();
    return Physics::IsDebrisLayer(s.rigidbody->GetGameObject()->Layer());
}

// A static solid collider that a debris layer meets is copied into the debris world.
bool BulletBackend::NeedsMirror(const PhysicsShapeState& s) const {
    const uint32_t debris = Physics::DebrisLayerMask();
    if (!debris || s.trigger || s.body || !s.detect) return false;
    return (Physics::LayerCollisionMask(s.layer) & debris) != 0;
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
