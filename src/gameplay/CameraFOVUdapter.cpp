/*
 * Adjusts a camera's vertical field of view once, at Start, so that the screen shows the same
 * width of the scene as the reference shape.
 */
#include "gameplay/CameraFOVUdapter.h"

#include <cmath>

float CameraFOVUdapter::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    float hRad = hFovInDeg * 0.017453292f;
    return 2 * std::atan(std::tan(hRad / 2) / aspectRatio) * 57.29578f;
}

float CameraFOVUdapter::AdaptedFov(float v, const Vector2& defaultResolution, float aspect) {
    float dx = defaultResolution.x, dy = defaultResolution.y;
    if (!(dx > 0 && dy > 0 && aspect > 0)) return v;
    // Dividing by dx / dy applies the aspect dy / dx: with 1920 and 1080, 60 degrees gives about
    // 36 across, which needs 66 at aspect 0.5.
    float h = 2 * std::atan(std::tan(v * 0.017453292f / 2) / (dx / dy)) * 57.29578f;
    float fov = CalcVerticalFov(h, aspect);
    return std::isfinite(fov) && fov > 0 ? fov : v;
}

void CameraFOVUdapter::Start() {
    Camera* cam = camera.Get();
    if (!cam) return;
    // Without a usable screen (headless at 0×0, minimised) the authored field of view stays.
    if (!(cam->PixelWidth() > 0 && cam->PixelHeight() > 0)) return;
    cam->fieldOfView = AdaptedFov(cam->fieldOfView, defaultResolution, cam->Aspect());
}
