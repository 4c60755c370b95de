#pragma once
#include <string>
// A walking enemy: takes damage from balls, shows its health as a bar, flashes when hit, walks
// while the level steps, and shatters when its health is gone.
#include "gameplay/ICanHit.h"
#include "platform/core/Event.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

class Animator;
class Rigidbody;
class SkinMeshDestroy;
class SpriteRenderer;

class TurtleEnemy : public Component, public ICanHit {
public:
    static inline Event<TurtleEnemy*> OnDestroyEnemy;

    static const std::string& CollisionValue();
    static const std::string& Collision();
    static const std::string& Walk();
    static const std::string& Death();

    int health = 1;
    Ref<Animator> animator;
    Ref<SkinMeshDestroy> skinMeshDestroy;
    Ref<SpriteRenderer> healthBar;
    Ref<Renderer> meshRenderer;
    bool isHitProcess = false;
    float startScale = 1;
    Color defaultColor;
    MaterialPtr material;
    Sequence hitSequence;

    int CurrentHealth() const { return currentHealth; }
    void SetCurrentHealth(int value);
    Rigidbody* GetRigidbody();

    void Hit(int damage) override;
    void LoseHit();
    void PlayWalk();
    void StopWalk();
    static void StopSequence(Sequence& sequence);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void DestroyMesh();

    int currentHealth = 0;
    Ref<Rigidbody> rigidbody;
};
