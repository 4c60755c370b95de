#pragma once
// The black full-screen image that fades in and out around a screen change.
#include <functional>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

class FadeTransition : public Component {
public:
    Ref<Canvas> canvas;
    Ref<Image> image;
    float duration = 1;

    // Enables the canvas and fades the image to black; then calls `finishCallback`.
    void ShowTransition(std::function<void()> finishCallback);
    // Fades the image back to clear; then disables the canvas.
    void HideTransition();

private:
    Tween hideTween_;
};
