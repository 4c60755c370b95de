#pragma once
// The scene: owns every object, runs the component callbacks of each frame phase and the
// deferred destruction at the end of the frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();

    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    GameObject* Find(const std::string& name) const;
    // Objects without a parent, in creation order.
    void Roots(std::vector<GameObject*>& out) const;
    int ObjectCount() const { return static_cast<int>(objects_.size() - holes_); }

    // Disables the object and its subtree now; removes them at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Removes at once (tests, shutdown); never call it from the object's own callbacks.
    void DestroyImmediate(GameObject* object);
    // Destroys every object not marked to survive scene changes.
    void Unload();

    // While a build is open, Awake and OnEnable of added components wait for its end, so a
    // template builder can set fields first. Builds nest.
    void BeginBuild() { ++building_; }
    void EndBuild();
    bool Building() const { return building_ > 0; }

    RoutineScheduler& Routines() { return routines_; }

    // Frame phases, in the engine's order.
    void RunStarts();
    void FixedUpdate();
    void Update();
    void RunRoutines() { routines_.Resume(); }
    void LateUpdate();
    void FlushDestroyed();

    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();
    // Raised when the application quits, after every component's OnApplicationQuit: the
    // quitting notification for code that is not a component (settings assets).
    static Event<>& ApplicationQuitting();

private:
    friend class GameObject;
    friend class Component;

    void Activate(Component* c);    // Awake (once) and OnEnable when due
    void Deactivate(Component* c);  // OnDisable when enabled
    void QueueStart(Component* c);
    void MarkSubtreeDestroying(GameObject* object);
    void DestroySubtreeNow(GameObject* object);
    // Drops the null slots that destroyed objects left in objects_ and steps_, keeping the order.
    void CompactObjects();
    size_t holes_ = 0;

    // What each object of objects_ (same index) leaves out of the frame's loops: the steps none
    // of its components take, and kOff while it is not active in the hierarchy. The loops read
    // this dense list instead of every object, most of which (pooled, switched off, or without
    // a step of their own) they skip.
    enum : uint8_t { kOff = 0x80 };
    std::vector<uint8_t> steps_;
    void NoteSteps(GameObject* object);
    template <uint8_t Skip, void (Component::*Step)()>
    void RunStep();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> pendingAwake_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startScratch_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    RoutineScheduler routines_;
    int building_ = 0;
    bool tearingDown_ = false;
};

// Shorthands on the current scene.
void Destroy(GameObject* object);
void Destroy(Component* component);
