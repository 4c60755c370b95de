#pragma once
// A destructible block: takes damage from balls, shows its health, pulses when hit, blinks once
// it has entered the warning zone, and shatters when its health is gone (a larger block is then
// replaced by two smaller ones, see CubeSpawnManager).
#include "core/Enums.h"
#include "gameplay/ICanHit.h"
#include "platform/core/Event.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "platform/tween/Tween.h"

class TextMesh;
class Rigidbody;
class MeshDestroy;

class CubeObject : public Component, public ICanHit {
public:
    static inline Event<CubeObject*> OnSpawn;
    static inline Event<CubeObject*> OnDestroyCube;
    // The level's pool of destroy effects while a level lives: a destroyed block plays its
    // effect from it (when the pool is of its template) instead of instantiating one.
    static inline class EffectPool* destroyEffects = nullptr;
    // Raised when a block starts blinking in the warning zone before the death line.
    static inline Event<CubeObject*> OnBlink;

    CubeType cubeType = CubeType::Small;
    int health = 1;
    Ref<TextMesh> healthText;
    Ref<Renderer> meshRenderer;
    TemplateRef destroyFX;
    Color defaultColor;
    MaterialPtr material;
    float defaultScale = 1;
    Ref<MeshDestroy> meshDestroy;
    int currenHealth = 0;
    bool isHitProcess = false;
    bool isBlink = false;
    Sequence hitSequence;
    Sequence blinkSequence;

    CubeType GetCubeType() const { return cubeType; }
    Rigidbody* GetRigidbody();

    void Hit(int damage) override;
    void LoseHit();
    void Spawn(const Vector3& position, const Vector3& direction, const Quaternion& rotation);
    // A split half: grows at `from` while it slides to `to`.
    void SpawnAt(const Vector3& from, const Vector3& to, const Quaternion& rotation);
    // Where the block lies once its entry is over (its position when it is not entering).
    Vector3 RestPosition() const;
    void CubeBlink();
    static void StopSequence(Sequence& sequence);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowHealth(int value);
    void SetColor(const Color& color);
    void BuildHitPulse();
    void PlayHitPulse();
    void DestroyMesh();

    Ref<Rigidbody> rigidbody;
    Sequence spawnSequence;
    bool entering = false;
    Vector3 entryTarget{0, 0, 0};
};
