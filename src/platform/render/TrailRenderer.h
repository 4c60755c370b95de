#pragma once
// A trail behind a moving object: the positions it passed through, each with the time it was
// there, kept for `time` seconds. The renderer draws a strip through Points() (oldest first)
// with the width and colour at each point's age.
#include <vector>

#include "platform/render/Renderer.h"

class TrailRenderer : public Renderer {
public:
    struct Point {
        Vector3 position{0, 0, 0};
        double time = 0;  // Time::TimeSinceStart() when recorded
    };

    TrailRenderer() {
        castShadows = false;
        SetComponentKind(Kind::TrailRenderer);
    }

    float time = 0.5f;        // seconds a point lives
    float startWidth = 0.2f;  // at the head (newest point)
    float endWidth = 0;       // at the tail
    Color startColor;
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    int maxPoints = 256;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    const std::vector<Point>& Points() const { return points_; }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    void Clear() { points_.clear(); }
    // Records a point now (also when not emitting).
    void AddPosition(const Vector3& position);
    // Width and colour for a point of age `age` seconds (0 = head, `time` = tail).
    float WidthAt(float age) const;
    Color ColorAt(float age) const;
    Bounds WorldBounds() const override;

private:
    void DropExpired(double now);
    std::vector<Point> points_;
};
