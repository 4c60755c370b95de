/*
 * Shows a number on a label and reports how it changes. Setting, adding and counting all end in
 * ShowValue, which keeps prevValue as the number last shown; the next change is compared with it
 * or added to it. The grow and recession events fire before the number changes, once per call and
 * not once per counting step.
 */
#include "ui/UIValueCounter.h"

#include <cmath>
#include <string>

#include "platform/time/Time.h"
#include "util/CommonUtility.h"
#include "tween/MTweenAnimation.h"

void UIValueCounter::ShowValue(int value, bool counted) {
    const int previous = prevValue;
    // Stored before the event is raised, so a listener that reads the counter already sees the new
    // number.
    prevValue = value;
    if (counted && value != previous) OnValueCounted.Raise(this, previous, value);
    if (Text* label = valueLabel.Get()) label->SetText(std::to_string(value));
}

void UIValueCounter::SetValue(int value) {
    // An equal value takes the grow branch.
    if (value < prevValue)
        onValueRecession.Invoke();
    else
        onValueGrow.Invoke();
    ShowValue(value);
}

void UIValueCounter::AddValue(int value) {
    if (value <= 0) return;
    onValueGrow.Invoke();
    ShowValue(CommonUtility::SaturatingAdd(prevValue, value), true);
}

void UIValueCounter::SetValue(int from, int to, float duration, float delay, std::function<void()> onFinishCallback) {
    StartRoutine(CountRoutine(from, to, duration, delay, std::move(onFinishCallback)));
}

Routine UIValueCounter::CountRoutine(int from, int to, float duration, float delay, std::function<void()> onFinish) {
    if (to < from)
        onValueRecession.Invoke();
    else
        onValueGrow.Invoke();
    co_await WaitForSeconds(delay);
    float timer = 0;
    while (true) {
        timer += Time::DeltaTime();
        if (timer >= duration) break;
        float c = Mathf::Clamp01(changeValueCurve.Evaluate(timer / duration));
        // Computed in double, since to - from can overflow an int. Counting from 10 to 20 with the
        // curve at 0.55 gives 15.5, shown as 15.
        ShowValue(static_cast<int>(std::floor(double(from) + (double(to) - double(from)) * c)), true);
        co_await NextFrame();
    }
    // Lands exactly on the target whatever the curve returned; a duration of zero comes straight
    // here after the delay.
    ShowValue(to, true);
    if (onFinish) onFinish();
}

void UIValueCounter::Show(bool immediately) {
    MTweenAnimation* a = showAnimation.Get();
    if (!a) return;
    if (!immediately) {
        a->PlayForwardFromStart();
    } else {
        a->SetBeginState();
        a->SetEndState();
    }
}

void UIValueCounter::Hide(bool immediately) {
    MTweenAnimation* a = hideAnimation.Get();
    if (!a) return;
    if (!immediately) {
        a->PlayForwardFromStart();
    } else {
        a->SetBeginState();
        a->SetEndState();
    }
}
