/*
 * Maps a relative time to a progress factor along step, linear, sine and power curves. The
 * one-type functions go through Evaluate, which picks the formula by type and direction, works in
 * double and narrows the result to float. Ease and the two-type EaseInOut build on those
 * functions. Input is not clamped here.
 */
#include "tween/Easing.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"

namespace {

bool warnedUnknownType = false;
// The constant exists only so that its initialiser registers the reset; after a reset an unknown
// type can warn again.
[[maybe_unused]] const bool kResetRegistered = [] {
    StaticState::OnReset([] { warnedUnknownType = false; });
    return true;
}();

enum class Kind { In, Out, InOut };

float Evaluate(double s, EasingType type, Kind kind) {
    switch (type) {
        case EasingType::Step:
            return s < 0.5 ? 0.0f : 1.0f;
        case EasingType::Linear:
            return static_cast<float>(s);
        case EasingType::Sine:
            return static_cast<float>(kind == Kind::In    ? Easing::Sine::EaseIn(s)
                                      : kind == Kind::Out ? Easing::Sine::EaseOut(s)
                                                          : Easing::Sine::EaseInOut(s));
        case EasingType::Quadratic:
        case EasingType::Cubic:
        case EasingType::Quartic:
        case EasingType::Quintic: {
            // The power comes from the enumerator's distance to Quadratic, so these four must stay
            // consecutive and in order: Quadratic gives 0 + 2 = 2, Quintic 3 + 2 = 5.
            int p = static_cast<int>(type) - static_cast<int>(EasingType::Quadratic) + 2;
            return static_cast<float>(kind == Kind::In    ? Easing::Power::EaseIn(s, p)
                                      : kind == Kind::Out ? Easing::Power::EaseOut(s, p)
                                                          : Easing::Power::EaseInOut(s, p));
        }
    }
    // Authored data outside the enumeration: carry on linearly rather than stop the frame.
    if (!warnedUnknownType) {
        warnedUnknownType = true;
        Log::Warning("Easing: easing type " + std::to_string(static_cast<int>(type)) +
                     " is not implemented; easing linearly");
    }
    return static_cast<float>(s);
}

double Pi() { return static_cast<double>(Easing::MathHelper::Pi); }
double HalfPi() { return static_cast<double>(Easing::MathHelper::HalfPi); }
// An even power makes (s - 1)^p positive, so the ease-out must flip it to rise toward 1; an odd
// power keeps its sign.
int Sign(int power) { return power % 2 == 0 ? -1 : 1; }

}  // namespace

double Easing::Sine::EaseIn(double s) { return std::sin(s * HalfPi() - HalfPi()) + 1; }
double Easing::Sine::EaseOut(double s) { return std::sin(s * HalfPi()); }
double Easing::Sine::EaseInOut(double s) { return (std::sin(s * Pi() - HalfPi()) + 1) / 2; }

double Easing::Power::EaseIn(double s, int power) { return std::pow(s, power); }
double Easing::Power::EaseOut(double s, int power) {
    int sign = Sign(power);
    // At s = 0.5, power 2 gives -(0.25 - 1) = 0.75 and power 3 gives -0.125 + 1 = 0.875.
    return sign * (std::pow(s - 1, power) + sign);
}
double Easing::Power::EaseInOut(double s, int power) {
    s *= 2;
    if (s < 1) return std::pow(s, power) / 2;
    int sign = Sign(power);
    // Dividing by 2.0 matters, as the integer sign / 2 would be 0. For power 2 and an input of
    // 0.75, s is 1.5 here: -0.5 * (0.25 - 2) = 0.875.
    return sign / 2.0 * (std::pow(s - 2, power) + sign * 2);
}

float Easing::EaseIn(double s, EasingType type) { return Evaluate(s, type, Kind::In); }
float Easing::EaseOut(double s, EasingType type) { return Evaluate(s, type, Kind::Out); }
float Easing::EaseInOut(double s, EasingType type) { return Evaluate(s, type, Kind::InOut); }

float Easing::Ease(double linearStep, float acceleration, EasingType type) {
    float s = static_cast<float>(linearStep);
    float e = acceleration > 0 ? EaseIn(linearStep, type) : acceleration < 0 ? EaseOut(linearStep, type) : s;
    // Quadratic at 0.5 with acceleration 0.5 blends 0.5 and 0.25 into 0.375; beyond 1 in size,
    // acceleration overshoots the eased value.
    return MathHelper::Lerp(s, e, std::fabs(acceleration));
}

float Easing::EaseInOut(double linearStep, EasingType easeInType, EasingType easeOutType) {
    // Apart from Step, the curves pass through 0.5 at the middle, so changing type there makes no
    // jump.
    return linearStep < 0.5 ? EaseInOut(linearStep, easeInType) : EaseInOut(linearStep, easeOutType);
}
