#pragma once
// A cannon ball: flies straight at constant speed in the horizontal plane, bounces off what it
// touches, hurts what can be hurt, feeds the combo, and goes back to its pool when its health
// is used up, when it leaves the arena, or when the level is lost.
#include <cstdint>
#include <memory>

#include "platform/core/Event.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class CannonBallSettings;
class ComboSystem;
class EffectPool;
class Rigidbody;

class GameObject;

class CannonBall : public Component {
public:
    // What a ball touched: "wall", "block" or "turtle", the object, and where.
    struct Contact {
        CannonBall* ball;
        const char* kind;
        GameObject* other;
        Vector3 point;
    };
    // Raised by the level for each ball it fires, with the ball's place in its burst (0 first).
    static inline Event<CannonBall*, int> OnShot;
    // Raised for every contact, after the touched object took its hit.
    static inline Event<const Contact&> OnContact;

    std::shared_ptr<CannonBallSettings> cannonBallSettings;
    Event<CannonBall*> ReturnToPool;
    // Returns of balls in flight so far, over every pool (a running count).
    static int64_t ReturnCount() { return returnCount_; }
    static void ResetCounts() { returnCount_ = 0; }
    Vector3 currentVelocity{0, 0, 0};
    float velocity = 0;
    int health = 0;
    ComboSystem* comboSystem = nullptr;  // the level's counter; valid while the level lives
    // The level's pool of contact sparks (valid while the level lives); without one each
    // contact instantiates the effect.
    EffectPool* contactEffects = nullptr;

    float Velocity();
    int Health() const { return health; }
    void SetHealth(int value);
    // A number naming this ball instance for the whole run (trace).
    int Id() const { return id; }
    virtual const char* KindName() const { return "CannonBall"; }

    virtual void Play(const Vector3& normal, ComboSystem* combo);
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    virtual void Return();

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    void DeathLine_OnDeath();

protected:
    void TraceReturn(const char* cause);
    Ref<Rigidbody> rigidbody;
    int id = 0;
    bool inFlight = false;
    static inline int64_t returnCount_ = 0;
    bool moved = false;
    bool contactSinceMove = false;
    int stalledSteps = 0;
    Vector3 expectedPosition{0, 0, 0};
};
