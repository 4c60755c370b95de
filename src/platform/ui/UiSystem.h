#pragma once
// The UI's engine module: places canvases and runs layout, delivers queued pointer input at the
// start of each frame, and hands the renderer the canvases' 2D draw commands. It installs
// itself in the running engine when the first canvas or event system is enabled.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Draw2D.h"
#include "platform/scene/Object.h"
#include "platform/ui/EventSystem.h"

class Canvas;
class GameObject;
class Transform;

class UiSystem : public EngineModule, public Draw2DSource {
public:
    static UiSystem& Get();
    // Adds the module to the current engine unless it is there already.
    static void EnsureInstalled();

    void OnInput() override;
    void OnAfterLateUpdate() override;
    void CollectDraw2D(DrawList2D& out) override;

    // Places every canvas and rebuilds layout groups now.
    void LayoutNow();
    // The topmost raycast target under a screen point, or null.
    GameObject* Raycast(const Vector2& screen);
    // Ends every open press and drag (end drag, pointer up, pointer exit); no clicks.
    void CancelPointers();
    // Delivers every queued input event now (tests call it between frames if they wish).
    void ProcessInput();

    enum class InputKind { Press, Move, Release, Click };
    void Queue(InputKind kind, int pointerId, const Vector2& position, const std::string& path = {});
    bool multiTouchEnabled = true;
    // Pointers currently pressed.
    int PressedPointerCount() const;

    void ResetState();

private:
    struct Pointer {
        bool pressed = false;
        PointerEventData data;
        Ref<GameObject> press, drag, enter;
    };
    struct Queued {
        InputKind kind;
        int pointerId;
        Vector2 position;
        std::string path;
    };

    Pointer* FindPointer(int id);
    void HandlePress(int id, const Vector2& pos);
    void HandleMove(int id, const Vector2& pos);
    void HandleRelease(int id, const Vector2& pos);
    void HandleClick(const std::string& path);
    void UpdateEnter(Pointer& p, GameObject* hit);
    void FillData(Pointer& p);

    std::vector<Queued> queue_;
    std::vector<Queued> processing_;
    std::vector<Pointer> pointers_;
    std::vector<Canvas*> sorted_;
    static constexpr uint64_t kNotLaidOut = ~uint64_t(0);
    uint64_t laidOutAt_ = kNotLaidOut;  // Transform::UiLayoutChanges() at the last walk that changed nothing
};
