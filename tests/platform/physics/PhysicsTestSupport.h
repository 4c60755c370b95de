/*
 * Builds the small scenes the physics tests run on and records what happens in them. The builders
 * create a named object, place it, then add its collider and, for balls, a kinematic body and a
 * mover. On each fixed step the mover shifts the transform itself, and contact callbacks then
 * either turn its velocity or are logged as entries that a test can count by kind.
 */
#pragma once
// Small scene builders and a contact recorder for the physics tests.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/time/Time.h"

// Records every contact callback its object receives.
class ContactRecorder : public Component {
public:
    struct Entry {
        std::string kind;  // "enter", "exit", "trigger_enter", "trigger_exit"
        std::string other;
        // Filled in for "enter" entries only; the other three kinds leave point, normal and time
        // at zero.
        Vector3 point{0};
        Vector3 normal{0};
        double time = 0;
    };
    void OnCollisionEnter(const Collision& c) override {
        // Just the first contact is kept, so an entry describes one spot even where the shapes
        // touch at several.
        ContactPoint p = c.GetContact(0);
        entries.push_back({"enter", c.gameObject->Name(), p.point, p.normal, Time::FixedTime()});
    }
    void OnCollisionExit(const Collision& c) override { entries.push_back({"exit", c.gameObject->Name()}); }
    void OnTriggerEnter(Collider* other) override { entries.push_back({"trigger_enter", other->Name()}); }
    void OnTriggerExit(Collider* other) override { entries.push_back({"trigger_exit", other->Name()}); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : entries) n += e.kind == kind;
        return n;
    }
    std::vector<Entry> entries;
};

// Moves its object by a constant velocity each physics step through the transform, as the
// game's balls do, and reflects off what it hits.
class TestBall : public Component {
public:
    Vector3 velocity{0};
    bool reflect = true;
    int contacts = 0;
    void FixedUpdate() override { GetTransform()->Translate(velocity * Time::FixedDeltaTime()); }
    void OnCollisionEnter(const Collision& c) override {
        // Counted before the reflect check, so a ball that passes straight on still tallies its
        // hits.
        ++contacts;
        if (!reflect) return;
        Vector3 n = c.GetContact(0).normal;
        // A horizontal normal leaves velocity.y as it was: (0, 0, 20) against (0, 0, -1) becomes
        // (0, 0, -20).
        n.y = 0;
        velocity = Vec::Reflect(velocity, Vec::Normalized(n));
    }
};

// The size is the full edge length, not half of it: depth 1 centred at z = 5 spans 4.5 to 5.5.
inline GameObject* MakeBox(const std::string& name, const Vector3& position, const Vector3& size,
                           bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform()->SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return o;
}

inline GameObject* MakeKinematicBall(const std::string& name, const Vector3& position, float radius,
                                     const Vector3& velocity) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform()->SetPosition(position);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    o->AddComponent<Rigidbody>()->SetIsKinematic(true);
    o->AddComponent<TestBall>()->velocity = velocity;
    return o;
}
