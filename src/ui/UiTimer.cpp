/*
 * Kills any sequence still running before building a new one, in which a missing group or image
 * becomes a wait of equal length.
 */
#include "ui/UiTimer.h"

void UiTimer::Show() {
    sequence_.Kill();
    sequence_ = Tweens::CreateSequence();
    if (CanvasGroup* g = canvasGroup.Get())
        sequence_.Append(Tweens::Fade(g, 1, 0.2f));
    else
        sequence_.AppendInterval(0.2f);
    if (Image* img = fillImage.Get())
        sequence_.Append(Tweens::FillAmount(img, 0, 0.4f));
    else
        sequence_.AppendInterval(0.4f);
    if (CanvasGroup* g = canvasGroup.Get())
        sequence_.Append(Tweens::Fade(g, 0, 0.2f));
    else
        sequence_.AppendInterval(0.2f);
}
