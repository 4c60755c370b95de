#pragma once
// A button shown and hidden with a designer tween sequence (played forward to show, backward
// to hide).
#include <functional>

#include "platform/scene/Component.h"
#include "platform/ui/Selectable.h"

class MTweenAnimation;

class UIAnimatedButtonWrapper : public Component {
public:
    Ref<Button> button;
    Ref<MTweenAnimation> showTween;

    UiEvent<>* OnClick() const;
    MTweenAnimation* ShowAnimation() const { return showTween.Get(); }
    Button* GetButton() const { return button.Get(); }

    void Show(bool immediately, std::function<void()> callback);
    void Hide(bool immediately, std::function<void()> callback);
    void OnDestroy() override;
};
