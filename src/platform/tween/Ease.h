#pragma once
// The tween library's easing choices: the Penner family plus Linear. INTERNAL_Default resolves
// to the library's default easing (a setting; out-quad unless changed).
#include <string>

enum class Ease : int {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

// "Linear", "OutQuad", ... ; false (and `out` untouched) for an unknown name.
bool EaseFromName(const std::string& name, Ease& out);
const char* EaseName(Ease ease);

// Shape parameters of the families that take one.
struct EaseParams {
    float overshoot = 1.70158f;  // Back: how far past the ends it swings
    float amplitude = 1.0f;      // Elastic: at least 1
    float period = 0.3f;         // Elastic: length of one oscillation, as a fraction of the tween
};

// The eased value of progress `t` (0..1; values outside are clamped). `Unset` and any value
// outside the enumeration evaluate as Linear; resolve `Unset` to the library default first
// (Tweens::Settings().defaultEase) where the default is meant.
float EaseEvaluate(Ease ease, float t, const EaseParams& params = {});
