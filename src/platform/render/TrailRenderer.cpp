/*
 * Records where an object has been. LateUpdate drops points older than `time`, then adds the
 * present position once it is far enough from the newest. points_ stays in time order, oldest
 * first, which DropExpired relies on when it stops at the first live point.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

void TrailRenderer::Awake() { points_.reserve(std::max(2, maxPoints)); }

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A pooled object comes back elsewhere: no streak from where it was.
    points_.clear();
}

void TrailRenderer::AddPosition(const Vector3& position) {
    if (maxPoints < 1) return;
    // With maxPoints at 256, the 257th point pushes out the oldest.
    if (static_cast<int>(points_.size()) >= maxPoints) points_.erase(points_.begin());
    points_.push_back({position, Time::TimeSinceStart()});
}

void TrailRenderer::DropExpired(double now) {
    size_t drop = 0;
    while (drop < points_.size() && now - points_[drop].time > time) ++drop;
    if (drop > 0) points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
}

void TrailRenderer::LateUpdate() {
    double now = Time::TimeSinceStart();
    DropExpired(now);
    if (!emitting) return;
    Vector3 p = GetTransform()->Position();
    if (points_.empty() || Vec::Distance(points_.back().position, p) >= minVertexDistance) AddPosition(p);
}

float TrailRenderer::WidthAt(float age) const {
    // A lifetime of 0 counts as the tail and avoids dividing by zero.
    float t = time > 0 ? Mathf::Clamp01(age / time) : 1;
    return Mathf::Lerp(startWidth, endWidth, t);
}

Color TrailRenderer::ColorAt(float age) const {
    float t = time > 0 ? Mathf::Clamp01(age / time) : 1;
    return Color::Lerp(startColor, endColor, t);
}

Bounds TrailRenderer::WorldBounds() const {
    if (points_.empty()) return Renderer::WorldBounds();
    Bounds b(points_[0].position, Vector3(0));
    for (const Point& p : points_) b.Encapsulate(p.position);
    // The strip reaches half its width to either side, so the wider end sets the margin: widths
    // 0.2 and 0 add 0.1.
    float w = std::max(startWidth, endWidth) * 0.5f;
    b.extents += Vector3(w);
    return b;
}
