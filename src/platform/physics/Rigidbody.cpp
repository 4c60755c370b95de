/*
 * Holds a body's settings and velocities and collects what the game asks of it between steps.
 * Forces, moves, teleports and wake or sleep requests gather in `pending_` for the world to take
 * up, while setters report changes through SettingsChanged, the velocity version or the registry.
 * Component callbacks put the body into PhysicsRegistry and take it out again.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/physics/PhysicsRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

Rigidbody::Rigidbody() { MarkAsRigidbody(); }

Rigidbody::~Rigidbody() {
    // Covers a body deleted while `state_` is still set; otherwise there is nothing left to
    // forget.
    if (state_) PhysicsRegistry::Forget(this);
}

void Rigidbody::OnAttached() { PhysicsRegistry::Prepare(this); }
void Rigidbody::OnEnable() { PhysicsRegistry::Enable(this); }
void Rigidbody::OnDisable() { PhysicsRegistry::Disable(this); }
void Rigidbody::OnDestroy() { PhysicsRegistry::Forget(this); }

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    // Only the switch to dynamic asks for a wake.
    if (!kinematic) pending_.wake = true;
    SettingsChanged();
    // Marked as a structure change too, unlike gravity, mass or constraints, so StructureVersion()
    // moves on.
    PhysicsRegistry::MarkStructureChanged();
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    SettingsChanged();
    PhysicsRegistry::MarkStructureChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    SettingsChanged();
}

void Rigidbody::SetMass(float mass) {
    // The floor keeps the mass above zero, so dividing by it stays finite. Zero, negative and NaN
    // inputs all end up as 1e-7.
    mass_ = std::max(1e-7f, mass);
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }
void Rigidbody::SetMaxAngularVelocity(float v) { maxAngularVelocity_ = std::max(0.0f, v); }
void Rigidbody::SetMaxDepenetrationVelocity(float v) { maxDepenetrationVelocity_ = std::max(0.0f, v); }

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    SettingsChanged();
}

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    ++velocityVersion_;
    // A zero velocity does not wake the body, so one at rest can be told to stand still without
    // disturbing its sleep.
    if (glm::dot(v, v) > 0) pending_.wake = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    ++velocityVersion_;
    if (glm::dot(w, w) > 0) pending_.wake = true;
}

Vector3 Rigidbody::Position() const {
    const Transform* t = GetTransform();
    return t ? t->Position() : Vector3(0);
}

void Rigidbody::SetPosition(const Vector3& p) {
    // Drops a MovePosition still waiting, which would otherwise compete with this placement. The
    // transform is written at once, so Position() already returns `p`.
    pending_.hasMovePosition = false;
    pending_.teleported = true;
    if (Transform* t = GetTransform()) t->SetPosition(p);
}

Quaternion Rigidbody::Rotation() const {
    const Transform* t = GetTransform();
    return t ? t->Rotation() : Quat::Identity;
}

void Rigidbody::SetRotation(const Quaternion& q) {
    pending_.hasMoveRotation = false;
    pending_.teleported = true;
    if (Transform* t = GetTransform()) t->SetRotation(q);
}

// Only records the target; Position() keeps its old value until the world acts on it. A second
// call replaces the first.
void Rigidbody::MovePosition(const Vector3& p) {
    pending_.hasMovePosition = true;
    pending_.movePosition = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    pending_.hasMoveRotation = true;
    pending_.moveRotation = q;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    // Dropped, not saved up for when the body becomes dynamic.
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pending_.force += force;
            break;
        case ForceMode::Acceleration:
            // Per-mass modes are converted with the mass at the time of the call: with mass 2, an
            // acceleration of 3 adds a force of 6. A later SetMass does not rescale it.
            pending_.force += force * mass_;
            break;
        case ForceMode::Impulse:
            pending_.impulse += force;
            break;
        case ForceMode::VelocityChange:
            pending_.impulse += force * mass_;
            break;
    }
    pending_.wake = true;
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (isKinematic_) return;
    AddForce(force, mode);
    // The turning part, r x F about the body's origin, with F in newtons (or newton-seconds for
    // the instant modes); the world moves it to the centre of mass of the colliders.
    bool instant = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    bool perMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    // Same conversion as in AddForce, so the torque matches the force queued there.
    Vector3 f = perMass ? force * mass_ : force;
    (instant ? pending_.impulseAtPosition : pending_.forceAtPosition) += f;
    // Example: a force (0, 10, 0) applied at offset (1, 0, 0) gives the torque (0, 0, 10).
    Vector3 torque = glm::cross(position - Position(), f);
    // Mass is already in `f`, so only the plain Force and Impulse modes are right here.
    AddTorque(torque, instant ? ForceMode::Impulse : ForceMode::Force);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pending_.torque += torque;
            break;
        case ForceMode::Impulse:
            pending_.angularImpulse += torque;
            break;
        // Kept in sums of their own: turning these into torque takes the inertia, not just
        // `mass_`.
        case ForceMode::Acceleration:
            pending_.angularAcceleration += torque;
            break;
        case ForceMode::VelocityChange:
            pending_.angularVelocityChange += torque;
            break;
    }
    pending_.wake = true;
}

void Rigidbody::Sleep() {
    pending_.sleep = true;
    // Cancels an earlier wake request, and WakeUp cancels a sleep in turn, so the later of the two
    // calls wins.
    pending_.wake = false;
    sleeping_ = true;
    velocity_ = Vector3(0);
    angularVelocity_ = Vector3(0);
    ++velocityVersion_;
}

// Velocities zeroed by Sleep are not restored.
void Rigidbody::WakeUp() {
    pending_.wake = true;
    pending_.sleep = false;
    sleeping_ = false;
}
