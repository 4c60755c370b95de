#pragma once
// A body that physics moves (dynamic) or that the game moves (kinematic). Its colliders are the
// colliders on its object and on children without a Rigidbody of their own.
//
// State lives here, so a body can be set up before any physics world has seen it. A kinematic
// body follows its transform: setting the transform teleports it (no velocity is given to what
// it touches), MovePosition moves it over the next step (so it pushes dynamic bodies). A fast
// body is swept over its step, so it stops at the first solid surface instead of passing
// through a thin wall.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

struct PhysicsBodyState;

// How AddForce and AddForceAtPosition read their vector.
enum class ForceMode {
    Force = 0,           // mass * distance / time^2, over the next step
    Acceleration = 5,    // distance / time^2 over the next step, whatever the mass
    Impulse = 1,         // mass * distance / time, at once
    VelocityChange = 2,  // distance / time, at once, whatever the mass
};

enum class CollisionDetectionMode {
    Discrete = 0,    // swept only when it moves more than half its size in one step
    Continuous = 1,  // always swept over its step
    NoSweep = 2,     // never swept: cheapest; a fast one may pass through thin colliders (debris)
};

enum class RigidbodyConstraints {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    bool IsEngineComponent() const override { return true; }
    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Kinematic: moved by the game (transform or MovePosition), never by forces or contacts.
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    // Off: the body and its colliders take part in no collision or trigger at all.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);

    float Mass() const { return mass_; }
    void SetMass(float mass);  // clamped to at least 1e-7
    // Linear and angular drag: each step v *= 1 / (1 + drag * dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Radians per second.
    float MaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float v);
    // The largest speed at which contacts push this body out of an overlap: after each step the
    // body's speed is held to its speed before the step plus this value.
    float MaxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void SetMaxDepenetrationVelocity(float v);
    CollisionDetectionMode GetCollisionDetectionMode() const { return collisionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode) {
        collisionMode_ = mode;
        SettingsChanged();
    }
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    // World units per second; radians per second. Setting wakes the body.
    Vector3 Velocity() const { return velocity_; }
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vector3& w);

    // The body's world pose. Setting teleports it (and its transform) at once, without the
    // sweep that a move of its transform gets.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    // Moves the body to the pose over the next physics step (kinematic bodies push what they
    // meet; the transform follows after the step). Without a physics world nothing moves.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    // World-space force (or impulse, see ForceMode) at the centre of mass.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // World-space force at a world point: also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until something touches it, a force or velocity is
    // given, or WakeUp is called.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

    // Engine side.
    PhysicsBodyState* BackendState() const { return state_; }
    void SetBackendState(PhysicsBodyState* state) { state_ = state; }
    struct PendingMotion {
        bool hasMovePosition = false;
        bool hasMoveRotation = false;
        Vector3 movePosition{0, 0, 0};
        Quaternion moveRotation{1, 0, 0, 0};
        Vector3 force{0, 0, 0};   // world, for the next step
        Vector3 torque{0, 0, 0};  // world, for the next step
        Vector3 impulse{0, 0, 0};
        Vector3 angularImpulse{0, 0, 0};
        Vector3 angularAcceleration{0, 0, 0};    // radians / s^2, whatever the inertia
        Vector3 angularVelocityChange{0, 0, 0};  // radians / s, whatever the inertia
        // The part of `force` and `impulse` given at a position: its turning part above is about
        // the body's origin, and the world shifts it to the centre of mass.
        Vector3 forceAtPosition{0, 0, 0};
        Vector3 impulseAtPosition{0, 0, 0};
        bool wake = false;
        bool sleep = false;
        bool teleported = false;  // SetPosition/SetRotation: place without sweeping
    };
    PendingMotion& Pending() { return pending_; }
    // Written back by the world after each step.
    void SetSimulatedState(const Vector3& v, const Vector3& w, bool sleeping) {
        velocity_ = v;
        angularVelocity_ = w;
        sleeping_ = sleeping;
    }
    // Bumped when a property the world mirrors (kinematic, gravity, mass, drag...) changes.
    uint32_t SettingsVersion() const { return settingsVersion_; }
    // Bumped when velocity or angular velocity is set from the game.
    uint32_t VelocityVersion() const { return velocityVersion_; }

    // Its slot in PhysicsRegistry's list while enabled.
    size_t& RegistrySlot() { return registrySlot_; }

private:
    void SettingsChanged() { ++settingsVersion_; }
    size_t registrySlot_ = SIZE_MAX;

    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    bool useGravity_ = true;
    bool sleeping_ = false;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7;
    float maxDepenetrationVelocity_ = 1e10f;
    CollisionDetectionMode collisionMode_ = CollisionDetectionMode::Discrete;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
    PendingMotion pending_;
    uint32_t settingsVersion_ = 1;
    uint32_t velocityVersion_ = 0;
    PhysicsBodyState* state_ = nullptr;
};
