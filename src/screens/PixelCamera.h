#pragma once
// An orthographic camera whose world units are the screen's pixels, origin at the bottom-left:
// the space of the finger trail. It follows the screen size every frame.
#include "platform/scene/Component.h"

class Camera;

class PixelCamera : public Component {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    void Fit();
    Camera* camera_ = nullptr;
};
