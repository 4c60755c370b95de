#pragma once
// A short timer graphic: it fades in, runs its fill down to empty and fades out (0.8 s).
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

class UiTimer : public Component {
public:
    Ref<CanvasGroup> canvasGroup;
    Ref<Image> fillImage;

    RectTransform* GetRectTransform() const { return GetComponent<RectTransform>(); }
    void Show();
    void OnDestroy() override { sequence_.Kill(); }

private:
    Sequence sequence_;
};
