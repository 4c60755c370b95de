/*
 * Runs a block from its entry to its end. Awake records the resting colour and scale, and OnEnable
 * puts them back with full health, so Awake has to come first. Hit lowers the health and either
 * plays the pulse or shatters the block and raises OnDestroyCube, leaving the removal of the
 * object to the listener, while LoseHit removes it directly. Both share isHitProcess, so a block
 * dies by one of them only. Pulse, blink and entry are separate sequences writing the same colour
 * or scale, which is why one is stopped before another takes over.
 */
#include "gameplay/CubeObject.h"

#include <string>

#include "core/GameSettings.h"
#include "destruction/MeshDestroy.h"
#include "gameplay/EffectPool.h"
#include "platform/core/Trace.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {
const Color kWhite(1, 1, 1, 1);
const Color kRed(1, 0, 0, 1);
}  // namespace

Rigidbody* CubeObject::GetRigidbody() {
    if (!rigidbody) rigidbody = Ref<Rigidbody>(GetComponent<Rigidbody>());
    return rigidbody.Get();
}

void CubeObject::Awake() {
    if (Renderer* r = meshRenderer.Get()) {
        material = r->GetMaterial();
        defaultColor = material->GetColor();
        defaultScale = GetTransform()->LocalScale().x;
        meshDestroy = Ref<MeshDestroy>(r->GetGameObject()->GetComponent<MeshDestroy>());
    }
    if (Rigidbody* body = GetRigidbody()) {
        body->SetDrag(2);
        body->SetMaxAngularVelocity(2);
        body->SetMaxDepenetrationVelocity(2);
    }
}

void CubeObject::OnEnable() {
    StopSequence(hitSequence);
    StopSequence(blinkSequence);
    GetTransform()->SetLocalScale(defaultScale);
    SetColor(defaultColor);
    // health is the full value and stays as set; currenHealth is the one that hits use up.
    currenHealth = health;
    ShowHealth(health);
    isHitProcess = false;
    BuildHitPulse();
}

void CubeObject::OnDisable() {
    // A block that is destroyed or put away takes its running animations with it.
    StopSequence(hitSequence);
    StopSequence(blinkSequence);
    StopSequence(spawnSequence);
}

void CubeObject::OnDestroy() {
    StopSequence(hitSequence);
    StopSequence(blinkSequence);
    StopSequence(spawnSequence);
}

void CubeObject::StopSequence(Sequence& sequence) {
    // The handle is replaced by an empty one after the kill, so that BuildHitPulse, which tests
    // it, knows it must build a new pulse.
    if (sequence) sequence.Kill();
    sequence = Sequence();
}

void CubeObject::ShowHealth(int value) {
    if (TextMesh* text = healthText.Get()) text->SetText(std::to_string(value));
}

void CubeObject::SetColor(const Color& color) {
    if (material) material->SetColor(color);
}

void CubeObject::DestroyMesh() {
    if (MeshDestroy* slicer = meshDestroy.Get()) slicer->DestroyMesh(GameSettings::Instance()->DestroyScale());
}

void CubeObject::Hit(int damage) {
    if (isHitProcess) return;
    isHitProcess = true;
    currenHealth -= damage;
    ShowHealth(currenHealth);
    // Blink and pulse both drive the material colour. The blink gives way here and is started
    // again when the pulse completes, if isBlink is still set.
    StopSequence(blinkSequence);
    if (currenHealth <= 0) {
        StopSequence(hitSequence);
        // A dying block stops colliding at once, so balls no longer bounce off it.
        if (Rigidbody* body = GetRigidbody()) body->SetDetectCollisions(false);
        Transform* t = GetTransform();
        if (destroyEffects && destroyFX && destroyEffects->Template().name == destroyFX.name) {
            if (PooledEffect* effect = destroyEffects->Play(t->Position()))
                effect->GetTransform()->SetParent(t->Parent(), true);
        } else if (destroyFX) {
            Instantiate(destroyFX, t->Parent(), t->Position(), Quat::Identity);
        }
        DestroyMesh();
        if (Trace::Enabled())
            TraceEvent("block_destroyed").Field("type", ToString(cubeType)).Field("position", t->Position());
        // Raised last, because a listener may destroy the block. CubeSpawnManager reads its place
        // and parent in this call and then destroys it.
        OnDestroyCube.Raise(this);
        // The block stays "in process" while it dies, so a second contact of the same step
        // cannot destroy it (and count it) again.
        return;
    }
    PlayHitPulse();
    isHitProcess = false;
}

void CubeObject::BuildHitPulse() {
    if (hitSequence) return;
    GameSettings* settings = GameSettings::Instance();
    Transform* t = GetTransform();
    // With a default scale of 1 and a difference of 0.1 the block shrinks to 0.9 and grows back,
    // 0.1 s each way. Each Join runs beside the colour change appended just before it.
    float shrunk = defaultScale - settings->HitScaleDiff();
    hitSequence = Tweens::CreateSequence();
    hitSequence.Append(Tweens::MaterialColor(material, kWhite, 0.1f));
    hitSequence.Join(Tweens::Scale(t, Vector3(shrunk), 0.1f));
    hitSequence.Append(Tweens::MaterialColor(material, defaultColor, 0.1f));
    hitSequence.Join(Tweens::Scale(t, Vector3(defaultScale), 0.1f));
    // The finished pulse must survive, since PlayHitPulse restarts the same sequence for later
    // hits.
    hitSequence.SetAutoKill(false);
    // The pulse dies with the block (OnDisable), so `this` is alive whenever it completes; a
    // lone pointer also keeps the callback free of heap storage.
    hitSequence.OnComplete([this] {
        if (isBlink) CubeBlink();
    });
    // Built with the block and kept for its first hit, which then allocates nothing.
    hitSequence.Pause();
}

void CubeObject::PlayHitPulse() {
    BuildHitPulse();
    // Only a completed pulse is rewound. A hit during a running pulse does not start it over, so
    // quick hits cannot hold the block in its shrunken state.
    if (hitSequence.IsComplete())
        hitSequence.Restart();
    else
        hitSequence.Play();
}

void CubeObject::CubeBlink() {
    // Raised on the first call only. The pulse calls this again after every hit on a blinking
    // block, and those calls just bring the animation back.
    if (!isBlink) OnBlink.Raise(this);
    isBlink = true;
    StopSequence(blinkSequence);  // a new blink replaces the running one
    if (!material) return;
    blinkSequence = Tweens::CreateSequence();
    blinkSequence.Append(Tweens::MaterialColor(material, kRed, 0.25f));
    // One cycle takes 0.25 + 0.25 = 0.5 s and ends on the default colour, where the next one
    // begins.
    blinkSequence.Append(Tweens::MaterialColor(material, defaultColor, 0.25f));
    blinkSequence.SetLoops(-1);
    blinkSequence.Play();
}

void CubeObject::LoseHit() {
    if (isHitProcess) return;
    isHitProcess = true;
    isBlink = false;
    // Both sequences are stopped before the colour is restored, or they could write over it.
    // OnDestroyCube is not raised here, so the block leaves no halves behind.
    StopSequence(hitSequence);
    StopSequence(blinkSequence);
    SetColor(defaultColor);
    if (Rigidbody* body = GetRigidbody()) body->SetDetectCollisions(false);
    DestroyMesh();
    if (Trace::Enabled()) TraceEvent("lose_hit").Field("kind", "block").Field("position", GetTransform()->Position());
    Destroy(GetGameObject());
}

void CubeObject::Spawn(const Vector3& position, const Vector3& direction, const Quaternion& rotation) {
    // A block of world scale 2 slides 2 * 0.51 = 1.02 units for a direction of length 1. The scale
    // is read here because SpawnAt sets it to zero.
    SpawnAt(position, position + direction * GetTransform()->LossyScale().x * 0.51f, rotation);
}

Vector3 CubeObject::RestPosition() const {
    // The entry slides in world space while the contents may move on: the target moves with them.
    if (!entering) return GetTransform()->Position();
    Transform* parent = GetTransform()->Parent();
    return parent ? parent->TransformPoint(entryTarget) : entryTarget;
}

void CubeObject::SpawnAt(const Vector3& position, const Vector3& target, const Quaternion& rotation) {
    Transform* t = GetTransform();
    t->SetPositionAndRotation(position, rotation);
    Rigidbody* body = GetRigidbody();
    if (body) {
        // During the entry the tween alone moves the block: physics neither pushes it nor lets it
        // push its neighbours until the slide is over.
        body->SetIsKinematic(true);
        body->SetDetectCollisions(false);
    }
    entering = true;
    // Kept in the parent's space, so the parent must be set before this call. With an unrotated,
    // unscaled parent at (0, 0, 5), target (2, 0, 6) is stored as (2, 0, 1); once the parent moves
    // to z 4, RestPosition gives (2, 0, 5).
    entryTarget = t->Parent() ? t->Parent()->InverseTransformPoint(target) : target;
    // The full size has to be read before the next line clears it, as it is what the block grows
    // back to.
    Vector3 scale = t->LocalScale();
    t->SetLocalScale(Vector3(0));
    StopSequence(spawnSequence);
    spawnSequence = Tweens::CreateSequence();
    spawnSequence.Append(Tweens::Scale(t, scale, 0.25f));
    spawnSequence.Join(Tweens::Move(t, target, 0.25f));
    spawnSequence.OnComplete([this] {  // dies with the block, like the pulse
        entering = false;
        if (Rigidbody* b = GetRigidbody()) {
            b->SetIsKinematic(false);
            b->SetDetectCollisions(true);
            b->Sleep();
        }
        spawnSequence = Sequence();
    });
    spawnSequence.Play();
    if (Trace::Enabled())
        TraceEvent("block_spawned")
            .Field("type", ToString(cubeType))
            .Field("position", position)
            .Field("target", target);
    OnSpawn.Raise(this);
}
