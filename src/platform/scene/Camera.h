#pragma once
// A perspective (or orthographic) camera and its conversions between world, screen and
// viewport points. Screen points are pixels from the bottom-left, viewport points 0..1 from
// the bottom-left; z is the distance in front of the camera along its forward axis.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class RenderTarget;

class Camera : public Component {
public:
    bool IsEngineComponent() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

    // The camera tagged main (the first enabled one marked so), or null.
    static Camera* Main();
    static const std::vector<Camera*>& AllCameras();

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool clearColor = true;  // clear colour and depth; false clears depth only
    float depth = 0;         // drawing order among cameras, lower first
    uint32_t cullingMask = 0xffffffffu;
    bool isMain = false;
    Rect viewportRect{0, 0, 1, 1};          // part of the target, in viewport units
    RenderTarget* targetTexture = nullptr;  // null: the screen

    // Size in pixels of what the camera renders into.
    float PixelWidth() const;
    float PixelHeight() const;
    float Aspect() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // A ray from the camera through a screen point: origin and unit direction.
    void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const;
};
