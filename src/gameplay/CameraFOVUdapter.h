#pragma once
// The game camera's field-of-view adapter: keeps the horizontal view of a reference screen shape
// on the device's screen. The level reads its reference shape when it frames the arena.
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"

class CameraFOVUdapter : public Component {
public:
    Ref<Camera> camera;
    Vector2 defaultResolution{1920, 1080};  // (dx, dy): screens of aspect dy / dx keep the field of view

    void Start() override;
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);
    // The vertical field of view that shows, at `aspect`, the horizontal view that `fov` shows on
    // a screen of aspect dy / dx; `fov` itself when the reference or the aspect is unusable.
    static float AdaptedFov(float fov, const Vector2& defaultResolution, float aspect);
};
