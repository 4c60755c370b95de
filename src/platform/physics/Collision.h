#pragma once
// What a contact callback receives: the other collider, its object and the contact points.
#include <vector>

#include "platform/math/Math.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    // A point on the touching surfaces, in world space.
    Vector3 point{0, 0, 0};
    // Unit surface normal pointing out of the other object, toward the receiving one.
    Vector3 normal{0, 1, 0};
    // Negative when the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter / OnCollisionExit of the components of the receiving object.
// Valid only during the callback; copy what you need.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other collider's transform
    Rigidbody* rigidbody = nullptr;    // the other collider's body, or null
    Vector3 relativeVelocity{0, 0, 0};
    // The contact points of the pair (empty on exit); contacts[0] is the deepest.
    std::vector<ContactPoint> contacts;

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    // The first contact point; a zero point with an up normal when there is none (exit).
    ContactPoint GetContact(int index) const {
        return index >= 0 && index < ContactCount() ? contacts[index] : ContactPoint{};
    }
};
