#pragma once
// The tween library's easing choices: the Penner family plus Linear. INTERNAL_Default resolves
// to the library's default easing (a setting; out-quad unless changed).
#include <string>

enum class Ease : int {
    Unset = 0,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Count
};

// "Linear", "OutQuad", ... ; false (and `out` untouched) for an unknown name.
bool EaseFromName(const std::string& name, Ease& out);
const char* EaseName(Ease ease);
