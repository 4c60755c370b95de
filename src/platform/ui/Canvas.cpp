/*
 * Keeps a shared list of the enabled canvases, works out each one's size and scale, and places it
 * in the world. A canvas joins the list and is placed once when it is enabled, and leaves the list
 * when it is disabled. Placement takes its pixel size from the camera if there is one, else from
 * the screen, and divides by the scale factor to get canvas units. The screen and world
 * conversions depend on that placement: without a camera, one world unit is one pixel.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Screen.h"
#include "platform/core/StaticState.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace {
struct CanvasState {
    std::vector<Canvas*> canvases;
    uint64_t enableCounter = 0;
    std::map<std::string, int> layers;
};
// The initialiser runs once, so the reset callback is registered once. A reset empties the members
// but keeps the object, so the returned reference stays valid.
CanvasState& State() {
    static CanvasState* state = [] {
        static CanvasState s;
        StaticState::OnReset([] {
            s.canvases.clear();
            s.enableCounter = 0;
            s.layers.clear();
        });
        return &s;
    }();
    return *state;
}
}  // namespace

void SortingLayers::Define(const std::string& name, int order) { State().layers[name] = order; }

// An undefined name reads as 0, so it ties with a layer defined as 0. The lookup never adds an
// entry.
int SortingLayers::ValueOf(const std::string& name) {
    auto& layers = State().layers;
    auto it = layers.find(name);
    return it == layers.end() ? 0 : it->second;
}

void SortingLayers::Reset() { State().layers.clear(); }

void Canvas::OnEnable() {
    UiSystem::EnsureInstalled();
    // The counter only grows between resets, so a canvas enabled again gets a higher number and
    // moves in front of those it ties with.
    enableOrder_ = ++State().enableCounter;
    State().canvases.push_back(this);
    UpdatePlacement();
}

void Canvas::OnDisable() {
    auto& c = State().canvases;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

const std::vector<Canvas*>& Canvas::All() { return State().canvases; }

// Compares layer value, then sortingOrder, then enable order: layer 1 with order 0 comes after
// layer 0 with order 50. Enable numbers settle ties, which std::sort alone would leave in no fixed
// order.
void Canvas::SortedBackToFront(std::vector<Canvas*>& out) {
    out.assign(State().canvases.begin(), State().canvases.end());
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        int la = a->SortingLayerValue(), lb = b->SortingLayerValue();
        if (la != lb) return la < lb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
}

Canvas* Canvas::Of(const Component* component) {
    if (!component || !component->GetGameObject()) return nullptr;
    return component->GetGameObject()->GetComponentInParent<Canvas>();
}

RectTransform* Canvas::GetRectTransform() const { return GetComponent<RectTransform>(); }

// For a 1600x900 area and an 800x600 reference, sx is 2 and sy is 1.5: Expand gives 1.5, Shrink
// gives 2. A match of 0.5 averages the logarithms and gives about 1.73, the geometric mean. The
// size check keeps zero out of the divisions and logarithms.
float CanvasScaler::ScaleFactorFor(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    float rw = referenceResolution.x, rh = referenceResolution.y;
    if (!(w > 0 && h > 0 && rw > 0 && rh > 0)) return 1;
    float sx = w / rw, sy = h / rh;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float m = Mathf::Clamp01(matchWidthOrHeight);
            float logScale = std::log2(sx) * (1 - m) + std::log2(sy) * m;
            return std::exp2(logScale);
        }
    }
}

float Canvas::ScaleFactor() const {
    float w = float(Screen::Width()), h = float(Screen::Height());
    if (Camera* cam = GetCamera()) {
        w = cam->PixelWidth();
        h = cam->PixelHeight();
    }
    if (CanvasScaler* scaler = GetComponent<CanvasScaler>()) return scaler->ScaleFactorFor(w, h);
    return 1;
}

Vector2 Canvas::Size() const {
    float w = float(Screen::Width()), h = float(Screen::Height());
    if (Camera* cam = GetCamera()) {
        w = cam->PixelWidth();
        h = cam->PixelHeight();
    }
    // 1600x900 pixels at a factor of 1.5 make a canvas of about 1067x600 units.
    float s = ScaleFactor();
    return {w / s, h / s};
}

namespace {
// Places a canvas where it already stands only once: every placement marks the whole UI below
// it as moved, each frame. The local pose compared is what SetPositionAndRotation would store.
void Place(Transform* t, const Vector3& position, const Quaternion& rotation, const Vector3& localScale) {
    const Transform* parent = t->Parent();
    const Vector3 local = parent ? parent->InverseTransformPoint(position) : position;
    const Quaternion localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
    // The comparison is exact, so any difference in position, rotation or scale writes the whole
    // pose again.
    if (t->LocalPosition() == local && t->LocalRotation() == localRotation && t->LocalScale() == localScale) return;
    t->SetPositionAndRotation(position, rotation);
    t->SetLocalScale(localScale);
}
}  // namespace

void Canvas::UpdatePlacement() {
    RectTransform* rt = GetRectTransform();
    Transform* t = GetTransform();
    if (!t) return;
    Vector2 size = Size();
    if (rt) {
        // A central pivot makes the position set below the centre of the canvas.
        rt->SetPivot({0.5f, 0.5f});
        rt->SetRootSize(size);
    }
    float s = ScaleFactor();
    Camera* cam = GetCamera();
    if (!cam) {
        Vector3 centre(float(Screen::Width()) * 0.5f, float(Screen::Height()) * 0.5f, 0);
        Place(t, centre, Quat::Identity, Vector3(s, s, s));
        return;
    }
    Transform* ct = cam->GetTransform();
    float pixelsHigh = cam->PixelHeight();
    // The height in world units that the camera sees at planeDistance; an orthographic view has
    // the same height at any distance. With orthographicSize 5, 900 pixels and s = 1.5, unit is 10
    // / 900 * 1.5, about 0.0167, so 600 canvas units span the full 10.
    float worldHigh = cam->orthographic ? 2 * cam->orthographicSize
                                        : 2 * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
    // World units per canvas unit; a screen of no height keeps a scale of 1 (never NaN).
    float unit = pixelsHigh > 0 ? worldHigh / pixelsHigh * s : 1.0f;
    // The negated test also catches NaN, which fails every comparison.
    if (!(unit > 0) || !std::isfinite(unit)) unit = 1;
    // A parent's scale would distort the canvas: undo it.
    Vector3 parentScale = t->Parent() ? t->Parent()->LossyScale() : Vector3(1);
    Vector3 local(unit, unit, unit);
    // Divides per axis; a zero on any axis skips the whole correction to avoid dividing by zero.
    if (parentScale.x != 0 && parentScale.y != 0 && parentScale.z != 0) local /= parentScale;
    Place(t, ct->Position() + ct->Forward() * planeDistance, ct->Rotation(), local);
}

// Intersects the camera's ray with the canvas plane. On false, `world` is left unchanged.
bool Canvas::ScreenToWorld(const Vector2& screen, Vector3& world) const {
    Camera* cam = GetCamera();
    if (!cam) {
        world = Vector3(screen.x, screen.y, 0);
        return true;
    }
    Vector3 origin, dir;
    cam->ScreenPointToRay(screen, origin, dir);
    const Transform* t = GetTransform();
    Plane plane(t->Forward(), t->Position());
    float enter = 0;
    if (!plane.Raycast(origin, dir, enter)) {
        // Raycast reports a ray that starts on the front side; try the plane facing the camera.
        Plane flipped(-t->Forward(), t->Position());
        if (!flipped.Raycast(origin, dir, enter)) return false;
    }
    world = origin + dir * enter;
    return true;
}

Vector2 Canvas::WorldToScreen(const Vector3& world) const {
    if (Camera* cam = GetCamera()) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    return {world.x, world.y};
}
