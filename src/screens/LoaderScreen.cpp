#include "screens/LoaderScreen.h"

#include <cmath>

#include "platform/render/Font.h"
#include "platform/time/Time.h"
#include "ui/UIProgressBar.h"

void LoaderAnimation::Start() {
    if (UIProgressBar* b = bar.Get()) b->UpdateFill(0, true);
}

void LoaderAnimation::Update() {
    // The loader's frames have time to spare: the glyphs of the game's text are baked here
    // rather than in the frames of play that first show them.
    Font::BakeAhead(kGlyphsPerFrame);
    elapsed_ += Time::UnscaledDeltaTime();
    float t = duration > 0 ? std::min(1.0f, elapsed_ / duration) : 1.0f;
    if (UIProgressBar* b = bar.Get()) b->UpdateFill(t, true);
    if (Transform* l = logo.Get()) l->SetLocalScale(1.0f + 0.04f * std::sin(elapsed_ * 6.0f));
}
