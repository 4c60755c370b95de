#pragma once
// A number label with its coin or gem picture: set at once, added to, or counted from one value
// to another along a curve; the collect effect flies its coins to the picture.
#include <functional>

#include "platform/core/Event.h"
#include "platform/math/AnimationCurve.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

class MTweenAnimation;

class UIValueCounter : public Component {
public:
    // Raised when any counter's number changes by counting (AddValue, or a count from one
    // value to another), not when it is set at once: the counter, the old and the new number.
    static inline Event<UIValueCounter*, int, int> OnValueCounted;

    Ref<Image> valueImage;
    Ref<Text> valueLabel;
    AnimationCurve changeValueCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Ref<MTweenAnimation> showAnimation;
    Ref<MTweenAnimation> hideAnimation;
    Ref<MTweenAnimation> collectAnimation;
    UiEvent<> onValueGrow;
    UiEvent<> onValueRecession;
    int prevValue = 0;

    Image* ValueImage() const { return valueImage.Get(); }
    Text* ValueLabel() const { return valueLabel.Get(); }

    void SetValue(int value);
    void SetValue(int from, int to, float duration, float delay, std::function<void()> onFinishCallback);
    void AddValue(int value);
    void Show(bool immediately);
    void Hide(bool immediately);
    void PlayCollectAnimation() {}

private:
    void ShowValue(int value, bool counted = false);
    Routine CountRoutine(int from, int to, float duration, float delay, std::function<void()> onFinish);
};
