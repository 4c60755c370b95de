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
    // Both faces' printable ASCII (188 glyphs, about 0.2 ms each natively) within the loader's
    // first half second at 60 frames a second.
    static constexpr int kGlyphsPerFrame = 6;
    float elapsed_ = 0;
};
