#pragma once
// The root of the running application: creates the managers from the two authored lists,
// initialises them, drives them every frame, physics step and late frame, waits for the start
// animation and then opens the game (`openGame`, which the scene's builder gives it: the game
// screen behind a fade, the first level created behind it).
#include <functional>
#include <vector>

#include "core/Interfaces.h"
#include "core/SingletonComponent.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Template.h"

// A start animation that plays while the application starts.
class StartAnimation : public Component {
public:
    virtual bool IsPlaying() const = 0;
};

class GameManager : public SingletonComponent<GameManager> {
public:
    std::vector<TemplateRef> preLoadManagers;
    std::vector<TemplateRef> postLoadManagers;
    Ref<Camera> gameCamera;
    Ref<StartAnimation> animation;
    // Runs once the start animation has played: opens the first screen (the builder of the main
    // scene sets it; none leaves the managers running without a screen).
    std::function<void(GameManager&)> openGame;

    Camera* GameCamera() const { return gameCamera.Get(); }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}

    void CreateManagers(const std::vector<TemplateRef>& managers, const std::function<void()>& onFinishedCreate);
    void StartApplication();

    static Vector3 WorldToScreenPoint(const Vector3& worldPosition);
    static Vector3 ScreenToWorldPoint(const Vector3& screenPosition);
    static Vector3 WorldToViewPoint(const Vector3& worldPosition);
    static Vector3 ViewportToWorldPoint(const Vector3& viewportPosition);

    const std::vector<IFixedUpdatable*>& FixedUpdatableManagers() const { return fixedUpdatableManagers; }
    const std::vector<IUpdatable*>& UpdatableManagers() const { return updatableManagers; }
    const std::vector<ILateUpdatable*>& LateUpdatableManagers() const { return lateUpdatableManagers; }

private:
    Routine AnimationWait();
    static Camera* CurrentCamera();

    std::vector<IFixedUpdatable*> fixedUpdatableManagers;
    std::vector<IUpdatable*> updatableManagers;
    std::vector<ILateUpdatable*> lateUpdatableManagers;
};
