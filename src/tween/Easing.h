#pragma once
// The designer tweens' easing functions. The input is the relative time as a double; the
// result is a single-precision float. An EasingType outside the enumeration logs one warning
// per run and eases linearly.
#include "tween/TweenEnums.h"

class Easing {
public:
    class MathHelper {
    public:
        static constexpr float Pi = 3.1415927f;
        static constexpr float HalfPi = 1.5707964f;
        static float Lerp(float from, float to, float step) { return from + (to - from) * step; }
    };
    class Sine {
    public:
        static double EaseIn(double s);
        static double EaseOut(double s);
        static double EaseInOut(double s);
    };
    class Power {
    public:
        static double EaseIn(double s, int power);
        static double EaseOut(double s, int power);
        static double EaseInOut(double s, int power);
    };

    static float EaseIn(double linearStep, EasingType type);
    static float EaseOut(double linearStep, EasingType type);
    static float EaseInOut(double linearStep, EasingType type);
    // Lerp from the linear value toward the ease-in (acceleration > 0) or ease-out (< 0)
    // value by |acceleration|.
    static float Ease(double linearStep, float acceleration, EasingType type);
    // The ease-in type before the middle, the ease-out type after it.
    static float EaseInOut(double linearStep, EasingType easeInType, EasingType easeOutType);
};
