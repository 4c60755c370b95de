#include "ui/FadeTransition.h"

void FadeTransition::ShowTransition(std::function<void()> finishCallback) {
    // A fade back that is still running would switch the canvas off under the new fade.
    hideTween_.Kill();
    if (Canvas* c = canvas.Get()) c->SetEnabled(true);
    Image* img = image.Get();
    if (!img) {
        if (finishCallback) finishCallback();
        return;
    }
    Tweens::Fade(img, 1, duration).OnComplete([cb = std::move(finishCallback)] {
        if (cb) cb();
    });
}

void FadeTransition::HideTransition() {
    Image* img = image.Get();
    Ref<Canvas> c = canvas;
    if (!img) {
        if (Canvas* cv = c.Get()) cv->SetEnabled(false);
        return;
    }
    hideTween_ = Tweens::Fade(img, 0, duration).OnComplete([c] {
        if (Canvas* cv = c.Get()) cv->SetEnabled(false);
    });
}
