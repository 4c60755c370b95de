#pragma once
// UI input: pointer events delivered to the topmost raycast target under the pointer, in
// canvas sorting order. A press sends pointer down; moving farther than the drag threshold
// begins a drag (begin drag, then drag on every move); a release sends pointer up, a click
// when it ends on what was pressed, and end drag. Moving off a pressed object sends pointer
// exit. The EventSystem component is the switch: while it is disabled no UI input is
// delivered, and turning it off ends whatever a pointer had open (end drag, pointer up,
// pointer exit), so nothing is left half-pressed.
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0, 0};  // screen pixels, origin bottom-left
    Vector2 delta{0, 0};     // since the previous event of this pointer
    Vector2 pressPosition{0, 0};
    GameObject* pointerCurrentRaycast = nullptr;  // what is under the pointer now
    GameObject* pointerPress = nullptr;           // what received pointer down
    GameObject* pointerDrag = nullptr;            // what receives the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// The scene's UI input switch and its settings. The last one enabled is current.
class EventSystem : public Component {
public:
    bool IsEngineComponent() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

    int pixelDragThreshold = 10;

    static EventSystem* Current();
    // Whether UI input is delivered now (an enabled event system exists).
    static bool InputEnabled();
};

// The way into the UI for pointer input: the window, the input-script driver and tests queue
// events here; the UI delivers them at the start of the next frame.
class PointerInput {
public:
    static void Press(int pointerId, const Vector2& screen);
    static void Move(int pointerId, const Vector2& screen);
    static void Release(int pointerId, const Vector2& screen);
    static void Press(const Vector2& screen) { Press(0, screen); }
    static void Move(const Vector2& screen) { Move(0, screen); }
    static void Release(const Vector2& screen) { Release(0, screen); }
    // Clicks the UI object with this slash-separated path ("Screens/GameScreen/ShopButton"),
    // as a press and release on it, for scripts and bots. The click is refused (and the
    // trace says why) when the object is missing or inactive, or UI input is off.
    static void Click(const std::string& objectPath);

    // On by default. Off: only the first finger counts; other touches are ignored until it
    // lifts.
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
};
