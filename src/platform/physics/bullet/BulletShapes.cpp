// Shapes and compounds: a collider's Bullet shape, a body's compound, its mass and settings.
#include "platform/physics/bullet/BulletInternal.h"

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
}  // namespace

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
    if (r->IsKinematic() || s.kinematic || s.settingsVersion != r->SettingsVersion() ||
        r->DetectCollisions() != s.detect)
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
        if (c && c->BackendState() &&
            (!c->BackendState()->shape || c->BackendState()->shapeVersion != c->ShapeVersion()))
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
    int flags =
        rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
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
    s.step.dt = -1;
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
