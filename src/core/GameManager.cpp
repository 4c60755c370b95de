/*
 * Creates the managers in two passes, drives them through three per-interface lists, and opens the
 * game once the start animation is over. Awake starts the waiting routine and then creates the
 * first list of managers, whose completion callback creates the second and reports the game start.
 * Each frame advances the tweens before the managers, so managers see this frame's tweened values.
 * The static coordinate helpers go through the current instance's camera.
 */
#include "core/GameManager.h"

#include "platform/analytics/AnalyticsServices.h"
#include "platform/core/Trace.h"
#include "platform/tween/Tween.h"
#include "platform/time/Time.h"

void GameManager::Awake() {
    SingletonComponent<GameManager>::Awake();
    Time::SetTargetFrameRate(60);
    // The tween library advances only here, first thing each frame.
    Tweens::SetUpdateMode(TweenUpdateMode::Manual);
    StartRoutine(AnimationWait());
    CreateManagers(preLoadManagers, [this] { StartApplication(); });
}

Routine GameManager::AnimationWait() {
    // The loader screen (and with it the start animation) opens while the managers are
    // created, after this routine began: look for the animation from the next frame on.
    co_await NextFrame();
    if (animation) {
        // The routine holds its own reference, and the condition tests it each time, so the wait
        // also ends if the animation is destroyed while playing.
        Ref<StartAnimation> playing = animation;
        // A named awaiter: GCC 12 destroys a temporary in a co_await expression twice, which
        // would release the captured reference one time too many.
        WaitWhile whilePlaying([playing] { return playing && playing->IsPlaying(); });
        co_await whilePlaying;
    }
    // Reached without a wait when there is no animation, so the game then opens on the frame after
    // Awake.
    if (openGame) openGame(*this);
}

// Managers are created and initialised one at a time in list order, so Initialize can count on
// earlier entries but not on later ones. Empty or failed entries are skipped, and the callback
// still runs.
void GameManager::CreateManagers(const std::vector<TemplateRef>& managers,
                                 const std::function<void()>& onFinishedCreate) {
    for (size_t i = 0; i < managers.size(); ++i) {
        if (managers[i].IsEmpty()) {
            Log::Error("Manager prefab in GameManager by index " + std::to_string(i) + " is empty!");
            continue;
        }
        GameObject* instance = Instantiate(managers[i], GetTransform(), Vector3(0), Quat::Identity);
        if (!instance) continue;
        instance->SetName(managers[i].name);
        if (Trace::Enabled()) TraceEvent("manager_created").Field("name", managers[i].name);
        // Only this first scripted component is driven. Each interface is tested separately, so
        // one manager can join all three lists; the lists hold raw pointers, so it must outlive
        // its updates.
        Component* manager = instance->FirstScriptedComponent();
        if (!manager) continue;
        if (auto* m = dynamic_cast<IInitializable*>(manager)) m->Initialize();
        if (auto* m = dynamic_cast<IFixedUpdatable*>(manager)) fixedUpdatableManagers.push_back(m);
        if (auto* m = dynamic_cast<IUpdatable*>(manager)) updatableManagers.push_back(m);
        if (auto* m = dynamic_cast<ILateUpdatable*>(manager)) lateUpdatableManagers.push_back(m);
    }
    if (onFinishedCreate) onFinishedCreate();
}

void GameManager::StartApplication() {
    CreateManagers(postLoadManagers, nullptr);
    AnalyticsServices::Standard().GameStart();
}

void GameManager::Update() {
    float dt = Time::DeltaTime();
    Tweens::ManualUpdate(dt, Time::UnscaledDeltaTime());
    // Indexing stays valid if a manager's update causes more managers to be appended, where an
    // iterator could dangle.
    for (size_t i = 0; i < updatableManagers.size(); ++i) updatableManagers[i]->CustomUpdate(dt);
}

void GameManager::FixedUpdate() {
    float dt = Time::DeltaTime();
    for (size_t i = 0; i < fixedUpdatableManagers.size(); ++i) fixedUpdatableManagers[i]->CustomFixedUpdate(dt);
}

void GameManager::LateUpdate() {
    float dt = Time::DeltaTime();
    for (size_t i = 0; i < lateUpdatableManagers.size(); ++i) lateUpdatableManagers[i]->CustomLateUpdate(dt);
}

Camera* GameManager::CurrentCamera() {
    GameManager* gm = InstanceIfExist();
    return gm ? gm->gameCamera.Get() : nullptr;
}

// Without a manager or camera the result is the zero vector, which callers can't tell from a real
// point at zero.
Vector3 GameManager::WorldToScreenPoint(const Vector3& p) {
    Camera* c = CurrentCamera();
    return c ? c->WorldToScreenPoint(p) : Vector3(0);
}

Vector3 GameManager::ScreenToWorldPoint(const Vector3& p) {
    Camera* c = CurrentCamera();
    return c ? c->ScreenToWorldPoint(p) : Vector3(0);
}

Vector3 GameManager::WorldToViewPoint(const Vector3& p) {
    Camera* c = CurrentCamera();
    return c ? c->WorldToViewportPoint(p) : Vector3(0);
}

Vector3 GameManager::ViewportToWorldPoint(const Vector3& p) {
    Camera* c = CurrentCamera();
    return c ? c->ViewportToWorldPoint(p) : Vector3(0);
}
