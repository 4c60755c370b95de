/*
 * Moves the fill a step per frame toward a target set by UpdateFill. Both animated and immediate
 * changes go through SetProgressBarFill, which updates the image and raises the change event.
 * Update raises the end events once the target is reached.
 */
#include "ui/UIProgressBar.h"

#include <algorithm>

#include "platform/time/Time.h"

float UIProgressBar::ActualFill() const {
    float range = maxFill - minFill;
    return range != 0 ? (currentFill - minFill) / range : 0;
}

float UIProgressBar::FillSpeed() const {
    if (!(fillTime > 0)) return 0.01f;
    // With the range 0.1 to 0.9 and fillTime 1 this is 0.8 per second, so a fill from 0.1 to 0.5
    // takes half a second.
    return std::max(0.01f, (maxFill - minFill) / fillTime);
}

void UIProgressBar::SetProgressBarFill(float v) {
    currentFill = v;
    if (Image* img = progressBar.Get()) img->SetFillAmount(isRevertFill ? 1 - v : v);
    OnFillValueChange.Raise(v);
}

void UIProgressBar::Awake() { SetProgressBarFill(minFill); }

void UIProgressBar::UpdateFill(float factor, bool immediately) {
    float f = std::min(std::max(factor, minFill), maxFill);
    if (immediately) {
        SetProgressBarFill(f);
        onFillEndEvent.Invoke(this);
        return;
    }
    startFill = currentFill;
    resultFill = f;
    isFilling = true;
}

void UIProgressBar::Update() {
    if (!isFilling) return;
    float step = FillSpeed() * Time::DeltaTime();
    float lo = std::min(startFill, resultFill), hi = std::max(startFill, resultFill);
    float next = resultFill >= currentFill ? currentFill + step : currentFill - step;
    // Clamping stops the last step exactly on the target instead of past it.
    SetProgressBarFill(std::min(std::max(next, lo), hi));
    if (Mathf::Approximately(currentFill, resultFill)) {
        isFilling = false;
        OnFillEnd.Raise(this);
        onFillEndEvent.Invoke(this);
    }
    if (Mathf::Approximately(currentFill, maxFill)) {
        isFilling = false;
        OnFillMaxEnd.Raise(this);
    }
}
