#pragma once
// A behaviour attached to a scene object, with the usual lifecycle callbacks.
#include <cstdint>
#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Object.h"

class GameObject;
class Transform;
struct Collision;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* GetGameObject() const { return gameObject_; }
    Transform* GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return enabledState_; }

    // Engine components (renderers, colliders, bodies...) are not "scripted" components.
    virtual bool IsEngineComponent() const { return false; }
    // A Rigidbody that is not being destroyed: what a collider's body search looks for, without
    // a dynamic_cast per component.
    bool IsLiveRigidbody() const { return isRigidbody_ && !destroying_; }
    // The engine components that the renderer's and the UI's per-frame passes look for, told
    // apart without a dynamic_cast (a type name comparison per base class tried).
    enum class Kind : uint8_t {
        Other,
        MeshRenderer,
        SkinnedMeshRenderer,
        MeshFilter,
        SpriteRenderer,
        TextMesh,
        ParticleSystem,
        TrailRenderer,
        Graphic,
        CanvasGroup,
        RectMask2D,
        Canvas,
    };
    Kind ComponentKind() const { return kind_; }
    // The simple class name, for logs.
    std::string TypeName() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    // When the component joins its object, before Awake (which waits while a template is being
    // built): for engine components that keep a cached pointer on their object.
    virtual void OnAttached() {}

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The scene stops calling a step a component leaves as it is: these versions say so on their
    // first call (an override must not call them).
    virtual void FixedUpdate() { skipSteps_ |= kSkipFixedUpdate; }
    virtual void Update() { skipSteps_ |= kSkipUpdate; }
    virtual void LateUpdate() { skipSteps_ |= kSkipLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

protected:
    void MarkAsRigidbody() { isRigidbody_ = true; }
    void SetComponentKind(Kind kind) { kind_ = kind; }

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;        // own flag
    bool enabledState_ = false;  // OnEnable ran and OnDisable did not since
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool isRigidbody_ = false;
    Kind kind_ = Kind::Other;
    enum : uint8_t { kSkipFixedUpdate = 1, kSkipUpdate = 2, kSkipLateUpdate = 4 };
    uint8_t skipSteps_ = 0;
};
