/*
 * Runs a turtle's health, hit reaction and death. Hit lowers the health, then either plays the
 * collision animation and a red flash, or shatters the mesh and raises OnDestroyEnemy; LoseHit
 * shatters it and destroys the object without raising that event. Both are gated by isHitProcess,
 * which a fatal path leaves set and OnEnable clears. The flash needs the material and colour that
 * Awake captures.
 */
#include "gameplay/TurtleEnemy.h"

#include "destruction/SkinMeshDestroy.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {
const Color kRed(1, 0, 0, 1);
}

const std::string& TurtleEnemy::CollisionValue() {
    static const std::string id = "CollisionValue";
    return id;
}
const std::string& TurtleEnemy::Collision() {
    static const std::string id = "Collision";
    return id;
}
const std::string& TurtleEnemy::Walk() {
    static const std::string id = "Walk";
    return id;
}
const std::string& TurtleEnemy::Death() {
    static const std::string id = "Death";
    return id;
}

// Looks the body up on first use and keeps it; if none was found, the next call tries again.
Rigidbody* TurtleEnemy::GetRigidbody() {
    if (!rigidbody) rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    return rigidbody.Get();
}

void TurtleEnemy::Awake() {
    if (Renderer* r = meshRenderer.Get()) {
        material = r->GetMaterial();
        defaultColor = material->GetColor();
    }
}

void TurtleEnemy::OnEnable() {
    isHitProcess = false;
    currentHealth = health;
    if (SpriteRenderer* bar = healthBar.Get()) startScale = bar->Width();
}

void TurtleEnemy::OnDisable() { StopSequence(hitSequence); }

void TurtleEnemy::OnDestroy() { StopSequence(hitSequence); }

// Leaves an empty handle behind, so the next Hit builds a new flash instead of replaying a killed
// one.
void TurtleEnemy::StopSequence(Sequence& sequence) {
    if (sequence) sequence.Kill();
    sequence = Sequence();
}

void TurtleEnemy::SetCurrentHealth(int value) {
    if (value == currentHealth) return;
    currentHealth = value;
    if (SpriteRenderer* bar = healthBar.Get()) {
        // The casts avoid integer division. With health 4, startScale 2 and value 1, the fraction
        // is 0.25 and the width 0.5. Damage beyond the remaining health clamps to an empty bar,
        // and a health of 0 or less skips the division.
        float fraction = health > 0 ? Mathf::Clamp01(static_cast<float>(value) / static_cast<float>(health)) : 0.0f;
        bar->SetWidth(Mathf::Lerp(0.0f, startScale, fraction));
    }
}

void TurtleEnemy::DestroyMesh() {
    if (SkinMeshDestroy* slicer = skinMeshDestroy.Get()) slicer->DestroyMesh(1);
}

void TurtleEnemy::Hit(int damage) {
    // Also stops a nested call, for instance from a listener of OnDestroyEnemy, from applying
    // damage again.
    if (isHitProcess) return;
    isHitProcess = true;
    SetCurrentHealth(currentHealth - damage);
    if (currentHealth <= 0) {
        StopSequence(hitSequence);
        if (Rigidbody* body = GetRigidbody()) body->SetDetectCollisions(false);
        DestroyMesh();
        if (Trace::Enabled()) TraceEvent("turtle_destroyed").Field("position", GetTransform()->Position());
        OnDestroyEnemy.Raise(this);
        return;  // stays "in process": a dying turtle takes no more hits
    }
    if (Animator* a = animator.Get()) {
        // Set before the trigger, so the animator has the new value when it acts on the trigger.
        a->SetFloat(CollisionValue(), Random::Range(0.0f, 1.0f));
        a->SetTrigger(Collision());
    }
    if (material) {
        // Built on the first hit and then reused: 0.2 seconds to red and 0.2 back. Auto-kill is
        // off because a finished sequence must survive to be restarted.
        if (!hitSequence) {
            hitSequence = Tweens::CreateSequence();
            hitSequence.Append(Tweens::MaterialColor(material, kRed, 0.2f));
            hitSequence.Append(Tweens::MaterialColor(material, defaultColor, 0.2f));
            hitSequence.SetAutoKill(false);
        }
        // Only a finished flash starts over; a hit 0.1 seconds into one does not send it back to
        // the beginning.
        if (hitSequence.IsComplete())
            hitSequence.Restart();
        else
            hitSequence.Play();
    }
    isHitProcess = false;
}

void TurtleEnemy::LoseHit() {
    if (isHitProcess) return;
    isHitProcess = true;
    if (Rigidbody* body = GetRigidbody()) body->SetDetectCollisions(false);
    StopSequence(hitSequence);
    DestroyMesh();
    if (Trace::Enabled()) TraceEvent("lose_hit").Field("kind", "turtle").Field("position", GetTransform()->Position());
    Destroy(GetGameObject());
}

void TurtleEnemy::PlayWalk() {
    if (Animator* a = animator.Get()) {
        // Drops a collision trigger still waiting, so it cannot fire once the walk has begun.
        a->ResetTrigger(Collision());
        a->SetBool(Walk(), true);
    }
}

void TurtleEnemy::StopWalk() {
    if (Animator* a = animator.Get()) a->SetBool(Walk(), false);
}
