/*
 * Moves a ball one straight step per physics tick and turns its contacts into bounces, damage,
 * combo points and lost health. Play starts a flight; FixedUpdate then sets the position and
 * remembers where the ball should be, and OnCollisionEnter marks the contact and picks the
 * direction for the next step. Health running out raises ReturnToPool, as do leaving a trigger and
 * the death event. TraceReturn is called before the event is raised, and inFlight lets only the
 * first cause of a flight count.
 */
#include "gameplay/CannonBall.h"

#include "core/GameSettings.h"
#include "gameplay/CannonAmmo.h"
#include "gameplay/CannonBallSettings.h"
#include "gameplay/Coin.h"
#include "gameplay/ComboSystem.h"
#include "gameplay/CubeObject.h"
#include "gameplay/EffectPool.h"
#include "gameplay/DeathLine.h"
#include "gameplay/ICanHit.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/StaticState.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace {
int& NextBallId() {
    // The reset hook is registered once, when the first id is asked for. It clears the return
    // count along with the ids, so the next ball made after a reset is number 1 again.
    static int* next = [] {
        static int n = 0;
        StaticState::OnReset([] {
            n = 0;
            CannonBall::ResetCounts();
        });
        return &n;
    }();
    return *next;
}

// The first component of the object that a ball can hurt.
ICanHit* FindHittable(GameObject* object) {
    if (!object) return nullptr;
    for (const auto& c : object->Components())
        if (ICanHit* h = dynamic_cast<ICanHit*>(c.get())) return h;
    return nullptr;
}
}  // namespace

float CannonBall::Velocity() {
    // A non-zero velocity already on the ball wins. Otherwise the settings' speed is copied in
    // once, and later changes to the settings do not reach this ball.
    if (Mathf::Approximately(velocity, 0) && cannonBallSettings) velocity = cannonBallSettings->Velocity();
    return velocity;
}

void CannonBall::SetHealth(int value) {
    health = value;
    if (value <= 0) ReturnToPool.Raise(this);
}

void CannonBall::Awake() {
    id = ++NextBallId();
    if (!cannonBallSettings) cannonBallSettings = CannonBallSettings::Load("");
    rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    if (Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
    DeathLine::OnDeath.Subscribe(this, &CannonBall::DeathLine_OnDeath);
}

void CannonBall::OnDestroy() { DeathLine::OnDeath.Unsubscribe(this); }

void CannonBall::Play(const Vector3& normal, ComboSystem* combo) {
    // The direction should have length 1, since its length scales the speed until the first bounce
    // normalizes it.
    currentVelocity = normal * Velocity();
    health = cannonBallSettings ? cannonBallSettings->Health() : 10;
    comboSystem = combo;
    inFlight = true;
    // expectedPosition still belongs to the previous flight; without this the first step would
    // compare against it and count a stall.
    moved = false;
    stalledSteps = 0;
}

void CannonBall::FixedUpdate() {
    Transform* t = GetTransform();
    Vector3 position = t->Position();
    // The physics sweep stops a ball at the first surface and reports the contact. A ball that
    // ends up overlapping a block (a split half sliding over it) is stopped again every step
    // with no new contact: it would hang there, and a turn would never end. After two such
    // steps it turns back the way it came, paying one contact of health.
    if (moved && !contactSinceMove && Vec::Distance(position, expectedPosition) > 1e-3f) {
        if (++stalledSteps >= 2) {
            stalledSteps = 0;
            currentVelocity = -currentVelocity;
            if (Trace::Enabled())
                TraceEvent("contact")
                    .Field("ball", id)
                    .Field("kind", "stuck")
                    .Field("health", health - 1)
                    .Field("point", position);
            if (health - 1 <= 0) TraceReturn("health");
            SetHealth(health - 1);
            // Spending the last health can put the ball away, and an inactive ball must not be
            // moved on.
            if (!GetGameObject()->ActiveInHierarchy()) return;
        }
    } else {
        stalledSteps = 0;
    }
    contactSinceMove = false;
    // At speed 20 and a step of 0.02 s the ball advances 0.4 units. The next step compares its
    // real position with this one to notice that something held it back.
    expectedPosition = position + currentVelocity * Time::FixedDeltaTime();
    moved = true;
    t->SetPosition(expectedPosition);
}

void CannonBall::OnCollisionEnter(const Collision& collision) {
    if (collision.ContactCount() <= 0) return;
    contactSinceMove = true;
    const ContactPoint& contact = collision.GetContact(0);
    const Vector3 n = contact.normal;
    // Dropping the normal's y leaves the height part of the direction unchanged, so a sloped
    // surface cannot throw the ball up or down. Direction (1, 0, 0) against normal (-1, 0, 0)
    // becomes (-1, 0, 0).
    Vector3 direction = Vec::Reflect(Vec::Normalized(currentVelocity), Vector3(n.x, 0, n.z));
    currentVelocity = direction * Velocity();

    if (contactEffects) {
        contactEffects->Play(contact.point);
    } else {
        const TemplateRef& fx = GameSettings::Instance()->FxCollisionWithBlocks();
        if (fx) Instantiate(fx, GetTransform()->Parent(), contact.point, Quat::Identity);
    }

    GameObject* other = collision.gameObject;
    ICanHit* hittable = FindHittable(other);
    const char* kind = "wall";
    bool countsForCombo = false;
    if (hittable) {
        // The kind is settled before Hit, because the hit may destroy the object.
        if (dynamic_cast<CubeObject*>(hittable)) {
            kind = "block";
            countsForCombo = true;
        } else if (dynamic_cast<TurtleEnemy*>(hittable)) {
            kind = "turtle";
            countsForCombo = true;
        }
        hittable->Hit(cannonBallSettings ? cannonBallSettings->Damage() : 1);
    }
    if (Trace::Enabled())
        TraceEvent("contact")
            .Field("ball", id)
            .Field("kind", kind)
            .Field("health", health - 1)
            .Field("point", contact.point);
    // Listeners still see the health from before this contact; it is charged just below.
    OnContact.Raise(Contact{this, kind, other, contact.point});
    if (health - 1 <= 0) TraceReturn("health");
    SetHealth(health - 1);
    if (countsForCombo && comboSystem) comboSystem->Add(1);
}

void CannonBall::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* object = other->GetGameObject();
    ICanHit* hittable = FindHittable(object);
    if (!hittable) return;
    if (Trace::Enabled()) {
        if (auto* ammo = dynamic_cast<CannonAmmo*>(hittable); ammo && !ammo->isHit)
            TraceEvent("pickup").Field("ball", id).Field("kind", "ammo");
        else if (auto* coin = dynamic_cast<Coin*>(hittable); coin && !coin->IsCollected())
            TraceEvent("pickup").Field("ball", id).Field("kind", "coin");
    }
    hittable->Hit(cannonBallSettings ? cannonBallSettings->Damage() : 1);
}

void CannonBall::OnTriggerExit(Collider*) {
    TraceReturn("trigger");
    Return();
}

void CannonBall::Return() { ReturnToPool.Raise(this); }

void CannonBall::DeathLine_OnDeath() {
    // Health is 0 before the first Play and after the last contact, so such a ball has nothing to
    // give back.
    if (health == 0) return;
    TraceReturn("death");
    SetHealth(0);
}

void CannonBall::TraceReturn(const char* cause) {
    if (!inFlight) return;
    inFlight = false;
    ++returnCount_;
    if (Trace::Enabled()) TraceEvent("ball_return").Field("ball", id).Field("cause", cause);
}
