#pragma once
// The screen shown while the game starts; the first full screen closes it.
#include "core/GameManager.h"
#include "ui/BaseScreen.h"

class UIProgressBar;

class LoaderScreen : public BaseScreen {};

// The start animation on the loader: a bar that fills over `duration` seconds of real time
// while the logo bobs. GameManager waits for it before it opens the game screen, so it is kept
// short: a phone player should be aiming about two seconds after opening the game.
class LoaderAnimation : public StartAnimation {
public:
    float duration = 0.7f;
    Ref<UIProgressBar> bar;
    Ref<Transform> logo;

    void Start() override;
    void Update() override;
    bool IsPlaying() const override { return elapsed_ < duration; }

private:
    float elapsed_ = 0;
};
