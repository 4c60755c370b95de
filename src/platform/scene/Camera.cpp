/*
 * Keeps a list of the enabled cameras and converts points between world, viewport and screen
 * space. Viewport space is the hub: world points go through the camera's local space into 0..1
 * coordinates and from there to pixels, and the reverse path undoes each step. The depth z passes
 * through unchanged, which is what makes the way back possible.
 */
#include "platform/scene/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RenderTarget.h"

namespace {
std::vector<Camera*>& Cameras() {
    // Created on first use, so it does not depend on the order of static initialisation. The
    // pointers are not owned; OnDisable takes them out.
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::OnEnable() { Cameras().push_back(this); }

void Camera::OnDisable() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// The list is in order of enabling, so a camera that is disabled and enabled again goes behind the
// others.
Camera* Camera::Main() {
    for (Camera* c : Cameras())
        if (c->isMain) return c;
    return nullptr;
}

// This is the live list: enabling or disabling a camera while looping over it invalidates
// iterators.
const std::vector<Camera*>& Camera::AllCameras() { return Cameras(); }

float Camera::PixelWidth() const {
    float w = targetTexture ? float(targetTexture->Width()) : float(Screen::Width());
    return w * viewportRect.width;
}

float Camera::PixelHeight() const {
    float h = targetTexture ? float(targetTexture->Height()) : float(Screen::Height());
    return h * viewportRect.height;
}

float Camera::Aspect() const {
    float h = PixelHeight();
    // A target of zero height gives 1 rather than a division by zero.
    return h > 0 ? PixelWidth() / h : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 local = GetTransform()->InverseTransformPoint(world);
    // Undo the camera's own scale: only placement and rotation count.
    local *= GetTransform()->LossyScale();
    float z = local.z;
    // For perspective this is the half height at distance 1, about 0.577 for 60 degrees; dividing
    // by z below scales it to the point's depth.
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float halfW = halfH * Aspect();
    // Negative z keeps its sign, so points behind the camera come out mirrored; check z before
    // using x and y.
    float div = orthographic ? 1.0f : (std::fabs(z) > 1e-6f ? z : 1e-6f);
    float nx = halfW > 0 ? local.x / (div * halfW) : 0;
    float ny = halfH > 0 ? local.y / (div * halfH) : 0;
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float halfW = halfH * Aspect();
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    float mul = orthographic ? 1.0f : v.z;
    Vector3 local{nx * halfW * mul, ny * halfH * mul, v.z};
    Vector3 s = GetTransform()->LossyScale();
    // TransformPoint applies the scale again, so it is divided out first; an axis of zero scale is
    // left as it is.
    local = Vector3(s.x != 0 ? local.x / s.x : local.x, s.y != 0 ? local.y / s.y : local.y,
                    s.z != 0 ? local.z / s.z : local.z);
    return GetTransform()->TransformPoint(local);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    float w = PixelWidth(), h = PixelHeight();
    // Offset of the viewport in pixels. With x and width 0.5 on a 1920 wide target, screen x 1440
    // gives (1440 - 960) / 960 = 0.5.
    float ox = viewportRect.x * (targetTexture ? targetTexture->Width() : Screen::Width());
    float oy = viewportRect.y * (targetTexture ? targetTexture->Height() : Screen::Height());
    return {w > 0 ? (s.x - ox) / w : 0, h > 0 ? (s.y - oy) / h : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    float ox = viewportRect.x * (targetTexture ? targetTexture->Width() : Screen::Width());
    float oy = viewportRect.y * (targetTexture ? targetTexture->Height() : Screen::Height());
    return {ox + v.x * PixelWidth(), oy + v.y * PixelHeight(), v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const {
    Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    // Any second depth would do, since the points under one pixel lie on a line.
    Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
    origin = orthographic ? nearPoint : GetTransform()->Position();
    direction = Vec::Normalized(farPoint - (orthographic ? nearPoint : origin));
}
