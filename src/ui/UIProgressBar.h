/*
 * Holds a fill that Awake puts at minFill, that UpdateFill gives a target clamped between minFill
 * and maxFill, and that Update moves there frame by frame while raising the events.
 */
#pragma once
// A bar that fills at one constant speed: the whole range from minFill to maxFill takes
// fillTime seconds, whatever the distance of a single fill.
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

class UIProgressBar;
using UIProgressBarEvent = UiEvent<UIProgressBar*>;

class UIProgressBar : public Component {
public:
    Event<UIProgressBar*> OnFillEnd;
    Event<UIProgressBar*> OnFillMaxEnd;
    Event<float> OnFillValueChange;
    UIProgressBarEvent onFillEndEvent;
    Ref<Image> progressBar;
    float fillTime = 1;
    float minFill = 0.1f;
    float maxFill = 0.9f;
    // Mirrors only the drawn amount: a fill of 0.3 is drawn as 0.7, while currentFill and the
    // change event keep 0.3.
    bool isRevertFill = false;
    bool isFilling = false;
    float resultFill = 0;
    float startFill = 0;
    float currentFill = 0;

    UIProgressBarEvent& OnFillEndEvent() { return onFillEndEvent; }
    Image* ProgressBarImage() const { return progressBar.Get(); }
    float MinFill() const { return minFill; }
    void SetMinFill(float v) { minFill = v; }
    float MaxFill() const { return maxFill; }
    void SetMaxFill(float v) { maxFill = v; }
    // The fill as a share of the range: 0.3 between 0.1 and 0.9 gives 0.25, and an empty range
    // gives 0.
    float ActualFill() const;
    float FillTime() const { return fillTime; }
    void SetFillTime(float v) { fillTime = v; }
    float FillSpeed() const;
    float ProgressBarFill() const { return currentFill; }
    void SetProgressBarFill(float v);

    void Awake() override;
    void Update() override;
    void UpdateFill(float factor, bool immediately);
};
