/*
 * Derives the camera's size and position from the current screen size on each call, so no stored
 * size can go stale.
 */
#include "screens/PixelCamera.h"

#include "platform/core/Screen.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

void PixelCamera::Awake() {
    camera_ = GetGameObject()->GetComponent<Camera>();
    Fit();
}

void PixelCamera::LateUpdate() { Fit(); }

void PixelCamera::Fit() {
    if (!camera_) return;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    camera_->orthographic = true;
    // This is half the visible height: 1080 pixels give 540. A zero height falls back to 1.
    camera_->orthographicSize = h > 0 ? h * 0.5f : 1.0f;
    // Centring on half the width and height puts world (0, 0) at the bottom-left corner.
    GetTransform()->SetPositionAndRotation(Vector3(w * 0.5f, h * 0.5f, -10.0f), Quaternion(1, 0, 0, 0));
}
