#include "gameplay/LevelFraming.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "gameplay/CameraFOVUdapter.h"

namespace LevelFraming {

// In the camera's own axes (right r, up u, forward f) a point p shows at the horizontal tangent
// (p·r − a) ÷ (p·f − d) when the camera stands at a·r + b·u + d·f. Keeping that tangent between
// the edges A0 < A1 of the free rectangle is linear in (a, d) for every point, so the closest
// camera (largest d) that keeps all points inside is found in closed form, per axis; the tighter
// axis decides d and the other axis centres its slack.
bool Fit(Camera& camera, const std::vector<Vector3>& points, const Rect& area, float verticalFov) {
    float w = camera.PixelWidth(), h = camera.PixelHeight();
    if (points.empty() || !(w > 0 && h > 0) || !(area.width > 0 && area.height > 0)) return false;
    if (!(verticalFov > 0 && verticalFov < 179)) return false;
    Transform* t = camera.GetTransform();
    const Vector3 r = t->Right(), u = t->Up(), f = t->Forward();
    const float tanV = std::tan(verticalFov * 0.5f * Mathf::Deg2Rad);
    const float tanH = tanV * (w / h);
    const float a0 = (2 * area.x / w - 1) * tanH, a1 = (2 * (area.x + area.width) / w - 1) * tanH;
    const float b0 = (2 * area.y / h - 1) * tanV, b1 = (2 * (area.y + area.height) / h - 1) * tanV;

    float leftMin = INFINITY, rightMax = -INFINITY, bottomMin = INFINITY, topMax = -INFINITY;
    for (const Vector3& p : points) {
        float x = glm::dot(p, r), y = glm::dot(p, u), z = glm::dot(p, f);
        leftMin = std::min(leftMin, x - a0 * z);
        rightMax = std::max(rightMax, x - a1 * z);
        bottomMin = std::min(bottomMin, y - b0 * z);
        topMax = std::max(topMax, y - b1 * z);
    }
    const float dh = (leftMin - rightMax) / (a1 - a0);
    const float dv = (bottomMin - topMax) / (b1 - b0);
    const float d = std::min(dh, dv);
    const float a = 0.5f * ((rightMax + a1 * d) + (leftMin + a0 * d));
    const float b = 0.5f * ((topMax + b1 * d) + (bottomMin + b0 * d));
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(d)) return false;
    camera.fieldOfView = verticalFov;
    t->SetPosition(r * a + u * b + f * d);
    return true;
}

float AdaptedFov(float referenceFov, float aspect, float floorFov, const Vector2& defaultResolution) {
    float fov = CameraFOVUdapter::AdaptedFov(referenceFov, defaultResolution, aspect);
    return std::max(fov, floorFov);
}

}  // namespace LevelFraming
