/*
 * Lays out the canvases, delivers queued pointer input to handlers and fills the draw list. Input
 * waits in a queue until OnInput, which lays out first so that hit tests see current rectangles.
 * Drawing and raycasting share one tree walk that carries alpha, ray blocking and clipping down to
 * each object. A press finds its handlers by climbing from the hit object, and a pointer entry
 * remembers them until release or cancel. Enabled event systems act as the input switch: without
 * one, queued events are dropped, and disabling the last one cancels open presses.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/StaticState.h"
#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace {
bool installed = false;

// The first object from `go` upward with an active component implementing H.
template <class H>
GameObject* HandlerObject(GameObject* go) {
    for (; go; go = go->GetTransform()->Parent() ? go->GetTransform()->Parent()->GetGameObject() : nullptr) {
        // An inactive or dying object is passed over, but the climb goes on to its parents.
        if (!go->ActiveInHierarchy() || go->IsDestroying()) continue;
        for (const auto& c : go->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return go;
    }
    return nullptr;
}

// Calls `f` on every active component of `go` implementing H; false when there is none.
template <class H, class F>
bool Execute(GameObject* go, F f) {
    if (!go || !go->ActiveInHierarchy() || go->IsDestroying()) return false;
    bool any = false;
    // Index loop: a handler may add components to the object.
    for (size_t i = 0; i < go->Components().size(); ++i) {
        Component* c = go->Components()[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            f(*h);
            any = true;
        }
    }
    return any;
}

// Returns the object whose handlers were called, so that a press can remember it for the matching
// release.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F f) {
    GameObject* target = HandlerObject<H>(go);
    if (target) Execute<H>(target, f);
    return target;
}

bool IsAncestorOrSelf(GameObject* ancestor, GameObject* go) {
    if (!ancestor || !go) return false;
    return go->GetTransform() == ancestor->GetTransform() || go->GetTransform()->IsChildOf(ancestor->GetTransform());
}

// Passed by value down the walk, so what one object changes reaches its subtree but not its
// siblings. clipRect has a meaning only while clip is true.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool clip = false;
    Rect clipRect{};
};

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a zero size, not a negative one: spans 0 to 10 and 20 to
    // 30 give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The screen parallelogram of a rectangle transform on a canvas.
void ScreenQuad(const Canvas* canvas, RectTransform* rt, Vector2& origin, Vector2& ax, Vector2& ay) {
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Vector2 c0 = canvas->WorldToScreen(corners[0]);
    Vector2 c1 = canvas->WorldToScreen(corners[1]);
    Vector2 c3 = canvas->WorldToScreen(corners[3]);
    origin = c0;
    // Edge vectors instead of a width and height keep rotation and skew. The fourth corner is
    // origin + ax + ay, so corner 2 is not needed.
    ax = c3 - c0;
    ay = c1 - c0;
}

// The upright box around the parallelogram, so a rotated mask clips to its bounds. Origin (0, 0)
// with edges (3, 4) and (-4, 3) spans x from -4 to 3 and y from 0 to 7.
Rect ScreenBounds(const Canvas* canvas, RectTransform* rt) {
    Vector2 o, ax, ay;
    ScreenQuad(canvas, rt, o, ax, ay);
    Vector2 pts[4] = {o, o + ax, o + ay, o + ax + ay};
    Vector2 lo = pts[0], hi = pts[0];
    for (const Vector2& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Groups and masks of one object, folded into the state its subtree sees.
void Enter(GameObject* go, const Canvas* canvas, WalkState& s) {
    for (const auto& c : go->Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->ComponentKind() == Component::Kind::CanvasGroup) {
            auto* g = static_cast<CanvasGroup*>(c.get());
            // Such a group replaces the inherited alpha and blocking; otherwise they combine, two
            // groups of 0.5 giving 0.25. Clipping is inherited either way.
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha;
                s.blocks = g->blocksRaycasts;
            } else {
                s.alpha *= g->alpha;
                s.blocks = s.blocks && g->blocksRaycasts;
            }
        } else if (c->ComponentKind() == Component::Kind::RectMask2D) {
            if (RectTransform* rt = go->GetTransform()->UiRect()) {
                Rect r = ScreenBounds(canvas, rt);
                // Nested masks can only shrink the visible area.
                s.clipRect = s.clip ? Intersect(s.clipRect, r) : r;
                s.clip = true;
            }
        }
    }
}

template <class Visit>
void Walk(Transform* t, const Canvas* canvas, WalkState s, bool isRoot, Visit& visit) {
    GameObject* go = t->GetGameObject();
    if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
    // The walk's own start is exempt, as it carries the canvas being walked and would otherwise
    // end the walk at once.
    if (!isRoot) {
        Canvas* nested = go->ComponentOfKind<Canvas>(Component::Kind::Canvas);
        if (nested && nested->IsActiveAndEnabled()) return;  // draws and sorts on its own
    }
    // Runs before the visit, so an object's own group and mask also act on the object itself.
    Enter(go, canvas, s);
    visit(go, s);
    // Parents come before children and earlier siblings before later ones. Drawing relies on this
    // order, and Raycast relies on the last hit being the topmost.
    for (size_t i = 0; i < t->Children().size(); ++i) Walk(t->Children()[i], canvas, s, false, visit);
}

// Places a parent before its children, because a child's position is derived from the parent's
// rectangle. It goes on through nested canvases, unlike Walk.
void LayoutWalk(Transform* t) {
    GameObject* go = t->GetGameObject();
    if (!go->ActiveInHierarchy()) return;
    if (RectTransform* rt = t->UiRect()) {
        if (!rt->IsRoot()) rt->Apply();
        // The group runs before the children are visited, so each child is applied after whatever
        // the group set on it.
        if (HorizontalLayoutGroup* layout = rt->LayoutGroup())
            if (layout->IsActiveAndEnabled()) layout->RebuildImmediate();
    }
    for (size_t i = 0; i < t->Children().size(); ++i) LayoutWalk(t->Children()[i]);
}

void TraceClick(const std::string& path, const char* result) {
    if (Trace::Enabled()) TraceEvent("click").Field("path", path).Field("result", result);
}
}  // namespace

// The inner function runs once, on first use, so the draw source and the reset hook are registered
// a single time. The object itself outlives a reset, which only clears its state.
UiSystem& UiSystem::Get() {
    static UiSystem* system = [] {
        static UiSystem s;
        Draw2D::AddSource(&s);
        StaticState::OnReset([] {
            installed = false;
            s.ResetState();
        });
        return &s;
    }();
    return *system;
}

void UiSystem::ResetState() {
    // Forces a full walk at the next LayoutNow, whatever value the change counter has.
    laidOutAt_ = kNotLaidOut;
    queue_.clear();
    pointers_.clear();
    multiTouchEnabled = true;
}

void UiSystem::EnsureInstalled() {
    UiSystem& s = Get();
    Engine* engine = Engine::Current();
    // Without an engine the flag stays false, so a later call tries again.
    if (!engine) return;
    // The flag alone is not enough: a different current engine may not hold the module yet.
    if (installed && engine->FindModule<UiSystem>()) return;
    if (!engine->FindModule<UiSystem>()) engine->AddModule(&s);
    installed = true;
}

void UiSystem::OnInput() {
    LayoutNow();
    ProcessInput();
}

// A second pass picks up what the frame's updates changed after the pass in OnInput.
void UiSystem::OnAfterLateUpdate() { LayoutNow(); }

void UiSystem::LayoutNow() {
    const std::vector<Canvas*>& all = Canvas::All();
    // Placement comes before the counter is read, so a change it causes already shows in the
    // comparison and leads to a walk.
    for (size_t i = 0; i < all.size(); ++i) all[i]->UpdatePlacement();
    // Laid out on demand: nothing it depends on changed since the last walk that changed nothing.
    const uint64_t before = Transform::UiLayoutChanges();
    if (before == laidOutAt_) return;
    // If the counter is 41 before the walk and 43 after it, the next call walks again; once a walk
    // leaves it at 43, that value is stored and later calls return early.
    for (size_t i = 0; i < all.size(); ++i) LayoutWalk(all[i]->GetTransform());
    // A walk that moved something is walked again next time, as a layout depending on its own
    // results needs.
    laidOutAt_ = Transform::UiLayoutChanges() == before ? before : kNotLaidOut;
}

void UiSystem::CollectDraw2D(DrawList2D& out) {
    Canvas::SortedBackToFront(sorted_);
    for (Canvas* canvas : sorted_) {
        if (!canvas->GetRectTransform()) continue;
        auto visit = [&](GameObject* go, const WalkState& s) {
            // Skips only this object's drawing. The walk still enters its children, where a group
            // that ignores its parents can bring the alpha back.
            if (s.alpha <= 0) return;
            for (const auto& c : go->Components()) {
                auto* g = c->ComponentKind() == Component::Kind::Graphic ? static_cast<Graphic*>(c.get()) : nullptr;
                if (!g || !g->IsActiveAndEnabled()) continue;
                RectTransform* rt = go->GetTransform()->UiRect();
                if (!rt) continue;
                UiDrawContext ctx;
                ctx.list = &out;
                ScreenQuad(canvas, rt, ctx.origin, ctx.axisX, ctx.axisY);
                // A projection that yields infinity or NaN would spoil the draw list, so the
                // graphic is left out for this frame.
                if (!Finite(ctx.origin) || !Finite(ctx.axisX) || !Finite(ctx.axisY)) continue;
                Vector2 size = rt->Size();
                float len = glm::length(ctx.axisX);
                // An x edge of 300 screen pixels on a rectangle 150 units wide gives 2. A
                // rectangle without width has no such ratio and takes the canvas scale.
                ctx.pixelsPerUnit = size.x > 0 ? len / size.x : canvas->ScaleFactor();
                // Written as a negated comparison so that NaN, too, ends up at the fallback of 1.
                if (!(ctx.pixelsPerUnit > 0) || !std::isfinite(ctx.pixelsPerUnit)) ctx.pixelsPerUnit = 1;
                ctx.alpha = s.alpha;
                ctx.clip = s.clip;
                ctx.clipRect = s.clipRect;
                g->Populate(ctx);
            }
        };
        Walk(canvas->GetTransform(), canvas, WalkState{}, true, visit);
    }
}

// Tries canvases from front to back, and the first one with a hit wins. Within a canvas the walk
// runs to its end and each later hit replaces the earlier one.
GameObject* UiSystem::Raycast(const Vector2& screen) {
    Canvas::SortedBackToFront(sorted_);
    for (auto it = sorted_.rbegin(); it != sorted_.rend(); ++it) {
        Canvas* canvas = *it;
        Vector3 world;
        if (!canvas->ScreenToWorld(screen, world)) continue;
        GameObject* hit = nullptr;
        auto visit = [&](GameObject* go, const WalkState& s) {
            // Only this object is passed over; a descendant group that ignores its parents may
            // block rays again.
            if (!s.blocks) return;
            // Mask rectangles are kept in screen space, so they are compared with the screen
            // point, while the graphic's own test below uses local coordinates.
            if (s.clip && !s.clipRect.Contains(screen)) return;
            for (const auto& c : go->Components()) {
                auto* g = c->ComponentKind() == Component::Kind::Graphic ? static_cast<Graphic*>(c.get()) : nullptr;
                if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
                Vector3 local = go->GetTransform()->InverseTransformPoint(world);
                if (g->HitTest({local.x, local.y})) {
                    hit = go;  // later in the walk is drawn on top
                    break;
                }
            }
        };
        Walk(canvas->GetTransform(), canvas, WalkState{}, true, visit);
        if (hit) return hit;
    }
    return nullptr;
}

// Delivers nothing by itself. Installing here lets input work even when it is the first thing to
// touch the system.
void UiSystem::Queue(InputKind kind, int pointerId, const Vector2& position, const std::string& path) {
    EnsureInstalled();
    queue_.push_back({kind, pointerId, position, path});
}

void UiSystem::ProcessInput() {
    if (queue_.empty()) return;
    // Handlers may queue further input while the loop runs. It lands in the other vector, keeps
    // the reference to the current event valid and waits for the next call.
    processing_.swap(queue_);
    for (size_t i = 0; i < processing_.size(); ++i) {
        const Queued& q = processing_[i];
        // Asked again for each event, because a handler of an earlier one may have switched input
        // off.
        if (!EventSystem::InputEnabled()) {
            if (q.kind == InputKind::Click) TraceClick(q.path, "input_off");
            continue;  // UI input is off: the event is dropped
        }
        switch (q.kind) {
            case InputKind::Press:
                HandlePress(q.pointerId, q.position);
                break;
            case InputKind::Move:
                HandleMove(q.pointerId, q.position);
                break;
            case InputKind::Release:
                HandleRelease(q.pointerId, q.position);
                break;
            case InputKind::Click:
                HandleClick(q.path);
                break;
        }
    }
    processing_.clear();
}

int UiSystem::PressedPointerCount() const {
    int n = 0;
    for (const Pointer& p : pointers_) n += p.pressed ? 1 : 0;
    return n;
}

// Released entries stay in the list for reuse and keep their old id, so only pressed ones may
// match.
UiSystem::Pointer* UiSystem::FindPointer(int id) {
    for (Pointer& p : pointers_)
        if (p.pressed && p.data.pointerId == id) return &p;
    return nullptr;
}

// Turns the held references into the plain pointers that handlers read. It is repeated for each
// move and release, since the remembered objects can change in between.
void UiSystem::FillData(Pointer& p) {
    p.data.pointerPress = p.press.Get();
    p.data.pointerDrag = p.drag.Get();
}

// Common ancestors get neither call: moving from one child of a panel to another exits the first,
// enters the second and leaves the panel alone. A null hit exits the whole old chain.
void UiSystem::UpdateEnter(Pointer& p, GameObject* hit) {
    GameObject* old = p.enter.Get();
    if (old == hit) return;
    // Exit every handler of the old chain that the new object is not inside.
    for (GameObject* go = old; go;
         go = go->GetTransform()->Parent() ? go->GetTransform()->Parent()->GetGameObject() : nullptr) {
        if (hit && IsAncestorOrSelf(go, hit)) break;
        Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    for (GameObject* go = hit; go;
         go = go->GetTransform()->Parent() ? go->GetTransform()->Parent()->GetGameObject() : nullptr) {
        if (old && IsAncestorOrSelf(go, old)) break;
        Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
    p.enter = Ref<GameObject>(hit);
}

void UiSystem::HandlePress(int id, const Vector2& pos) {
    if (FindPointer(id)) HandleRelease(id, pos);                  // a press without its release: close it first
    // The refused press gets no entry, so the later moves and release of that finger find nothing
    // and are ignored.
    if (!multiTouchEnabled && PressedPointerCount() > 0) return;  // one finger only
    Pointer* slot = nullptr;
    for (Pointer& p : pointers_)
        if (!p.pressed) slot = &p;
    if (!slot) {
        pointers_.emplace_back();
        slot = &pointers_.back();
    }
    Pointer& p = *slot;
    // Clears what the slot's previous press left behind, such as its drag state and targets.
    p = Pointer();
    p.pressed = true;
    p.data.pointerId = id;
    p.data.position = pos;
    p.data.pressPosition = pos;
    GameObject* hit = Raycast(pos);
    p.data.pointerCurrentRaycast = hit;
    UpdateEnter(p, hit);
    p.data.eligibleForClick = true;
    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
    // An object that only handles clicks still has to be remembered, as a release clicks nothing
    // without a press target.
    if (!pressed) pressed = HandlerObject<IPointerClickHandler>(hit);
    p.press = Ref<GameObject>(pressed);
    // Searched separately from the press target: a button inside a draggable list takes the press
    // while the list takes the drag.
    p.drag = Ref<GameObject>(HandlerObject<IDragHandler>(hit));
    // The targets are known only after the down handlers ran, so pointerPress and pointerDrag are
    // not yet filled in during OnPointerDown.
    FillData(p);
}

void UiSystem::HandleMove(int id, const Vector2& pos) {
    Pointer* pp = FindPointer(id);
    // Moves count only while the pointer is down; there is no hover without a press.
    if (!pp) return;
    Pointer& p = *pp;
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    GameObject* hit = Raycast(pos);
    p.data.pointerCurrentRaycast = hit;
    FillData(p);
    UpdateEnter(p, hit);
    GameObject* drag = p.drag.Get();
    if (drag && !p.data.dragging) {
        EventSystem* es = EventSystem::Current();
        float threshold = es ? float(es->pixelDragThreshold) : 10.0f;
        // Measured from where the press began, not from the last move, so slow drags add up. With
        // a threshold of 10, a press at (100, 100) starts dragging at (106, 108), exactly 10 away.
        if (glm::length(pos - p.data.pressPosition) >= threshold) {
            p.data.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
            // A drag of something else than what was pressed takes the press away.
            GameObject* press = p.press.Get();
            if (press && press != drag) {
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
                p.press.Reset();
            }
            // From here on the release ends a drag and no longer counts as a click, even over the
            // pressed object.
            p.data.eligibleForClick = false;
            FillData(p);
        }
    }
    // The move that begins a drag also delivers its first OnDrag. The target is fetched again
    // because the begin handler has run in between.
    if (p.data.dragging && p.drag.Get())
        Execute<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(p.data); });
}

// Handlers run in a fixed order: pointer up, click, end of drag, then exit. The entry is freed
// only after them.
void UiSystem::HandleRelease(int id, const Vector2& pos) {
    Pointer* pp = FindPointer(id);
    if (!pp) return;
    Pointer& p = *pp;
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    GameObject* hit = Raycast(pos);
    p.data.pointerCurrentRaycast = hit;
    FillData(p);
    GameObject* press = p.press.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(hit);
    // A click needs the release over the same handler object that took the press; sliding off a
    // button before lifting cancels it.
    if (press && press == clickTarget && p.data.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
    if (p.data.dragging && p.drag.Get()) {
        // The drag is over before its handler runs: a handler that switches UI input off must
        // not get the same end again from the switch's clean-up.
        PointerEventData ended = p.data;
        p.data.dragging = false;
        Execute<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(ended); });
    }
    p.data.dragging = false;
    UpdateEnter(p, nullptr);  // a lifted finger leaves whatever it was over
    p.pressed = false;
    p.press.Reset();
    p.drag.Reset();
}

// Ends each open press without a click: a running drag gets its end, the pressed object its up,
// and the hovered chain its exits. The controls would otherwise stay pressed.
void UiSystem::CancelPointers() {
    for (Pointer& p : pointers_) {
        if (!p.pressed) continue;
        FillData(p);
        if (p.data.dragging && p.drag.Get())
            Execute<IEndDragHandler>(p.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
        p.data.dragging = false;
        p.data.eligibleForClick = false;
        if (GameObject* press = p.press.Get())
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
        UpdateEnter(p, nullptr);
        p.pressed = false;
        p.press.Reset();
        p.drag.Reset();
    }
}

namespace {
// For "Menu/Panel/Ok" the part before the first slash selects the root and "Panel/Ok" is looked up
// below it. Roots sharing a name are tried in turn until one contains the rest. Without a slash
// the root itself is the result.
GameObject* FindByPath(const std::string& path) {
    Scene* scene = Scene::Current();
    if (!scene || path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    std::vector<GameObject*> roots;
    scene->Roots(roots);
    for (GameObject* root : roots) {
        if (root->Name() != rootName || root->IsDestroying()) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->GetTransform()->Find(path.substr(slash + 1))) {
            if (!t->GetGameObject()->IsDestroying()) return t->GetGameObject();
        }
    }
    return nullptr;
}
}  // namespace

// Plays down, up and click on a named object without a pointer entry or a raycast, so something
// drawn over the object does not stop it. Each outcome is traced with the path.
void UiSystem::HandleClick(const std::string& path) {
    GameObject* go = FindByPath(path);
    if (!go) return TraceClick(path, "missing");
    if (!go->ActiveInHierarchy()) return TraceClick(path, "inactive");
    if (PressedPointerCount() > 0 && !multiTouchEnabled) return TraceClick(path, "busy");
    PointerEventData data;
    data.pointerId = -1;
    // Handlers that read the position get the centre of the rectangle; without a rectangle or
    // canvas it keeps its default.
    if (RectTransform* rt = go->GetComponent<RectTransform>())
        if (Canvas* canvas = Canvas::Of(rt)) data.position = canvas->WorldToScreen(rt->WorldPoint({0.5f, 0.5f}));
    data.pressPosition = data.position;
    data.pointerCurrentRaycast = go;
    data.eligibleForClick = true;
    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(go);
    if (!pressed) pressed = clickTarget;
    data.pointerPress = pressed;
    if (pressed) Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Same rule as a real release: the object that took the press must also be the nearest click
    // handler.
    if (!clickTarget || pressed != clickTarget) return TraceClick(path, "no_handler");
    Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    TraceClick(path, "clicked");
}

// ---- EventSystem and PointerInput ----

namespace {
// Enabled event systems in the order they were enabled; the last one is the current one. The reset
// hook is registered once, together with the list.
std::vector<EventSystem*>& EventSystems() {
    static std::vector<EventSystem*>* list = [] {
        static std::vector<EventSystem*> l;
        StaticState::OnReset([] { l.clear(); });
        return &l;
    }();
    return *list;
}
}  // namespace

void EventSystem::OnEnable() {
    UiSystem::EnsureInstalled();
    EventSystems().push_back(this);
}

void EventSystem::OnDisable() {
    auto& l = EventSystems();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // With no event system left, queued releases will be dropped, so open presses have to be
    // closed now.
    if (l.empty()) UiSystem::Get().CancelPointers();
}

EventSystem* EventSystem::Current() {
    auto& l = EventSystems();
    return l.empty() ? nullptr : l.back();
}

bool EventSystem::InputEnabled() { return Current() != nullptr; }

void PointerInput::Press(int id, const Vector2& s) { UiSystem::Get().Queue(UiSystem::InputKind::Press, id, s); }
void PointerInput::Move(int id, const Vector2& s) { UiSystem::Get().Queue(UiSystem::InputKind::Move, id, s); }
void PointerInput::Release(int id, const Vector2& s) { UiSystem::Get().Queue(UiSystem::InputKind::Release, id, s); }
// The pointer id and position are fillers, as HandleClick works from the path alone.
void PointerInput::Click(const std::string& path) {
    UiSystem::Get().Queue(UiSystem::InputKind::Click, 0, {0, 0}, path);
}
bool PointerInput::MultiTouchEnabled() { return UiSystem::Get().multiTouchEnabled; }
// Takes effect at once instead of going through the queue, so it also governs presses queued
// before this call.
void PointerInput::SetMultiTouchEnabled(bool enabled) { UiSystem::Get().multiTouchEnabled = enabled; }
