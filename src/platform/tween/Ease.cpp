/*
 * Turns tween progress into eased progress and maps easing names to enum values and back.
 * EaseEvaluate first clamps progress to 0..1, then picks one closed formula by enum value; the
 * bounce and elastic curves go through the helpers above it, and their mirrored forms reuse the
 * same helper with time and value flipped. The name lookups share one table indexed by the enum
 * value. Nothing here keeps state between calls, so a result depends on the arguments alone.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace {
// The position in this table is the enum's integer value, so a new easing must be inserted at the
// same place here and in Ease.
const char* const kNames[] = {
    "Unset",      "Linear",       "InSine",     "OutSine",   "InOutSine", "InQuad",     "OutQuad",   "InOutQuad",
    "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",
    "InOutQuint", "InExpo",       "OutExpo",    "InOutExpo", "InCirc",    "OutCirc",    "InOutCirc", "InElastic",
    "OutElastic", "InOutElastic", "InBack",     "OutBack",   "InOutBack", "InBounce",   "OutBounce", "InOutBounce"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(Ease::Count));
}  // namespace

// The comparison is exact, including case. "Unset" is an accepted name and yields Ease::Unset.
bool EaseFromName(const std::string& name, Ease& out) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i)
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < static_cast<int>(Ease::Count) ? kNames[i] : "Unset";
}

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;

float OutBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Penner's elastic with amplitude a >= 1 and period p (fraction of the whole).
float InElastic(float t, float a, float p) {
    // The formula below leaves a small residue at t = 0 (2^-10 times the amplitude at most), so
    // both ends are returned exactly.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (p <= 0) p = 0.3f;
    float s;
    // asin(1 / a) has no real result for an amplitude between 0 and 1. A quarter period is what
    // the other branch gives for a = 1.
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        // Shifts the sine so that a * sin reaches exactly 1 at the end of the tween, whatever the
        // amplitude.
        s = p / (2 * kPi) * std::asin(1 / a);
    }
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}
float OutElastic(float t, float a, float p) { return 1 - InElastic(1 - t, a, p); }
}  // namespace

float EaseEvaluate(Ease ease, float t, const EaseParams& params) {
    if (!(t > 0)) t = 0;  // also NaN
    if (t > 1) t = 1;
    const float s = params.overshoot;
    switch (ease) {
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return 1 + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo:
            // 2^-10 is about 0.001, not 0, so the start needs its own case; OutExpo has the same
            // gap at its end.
            return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            float u = 2 * t - 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic:
            return InElastic(t, params.amplitude, params.period);
        case Ease::OutElastic:
            return OutElastic(t, params.amplitude, params.period);
        case Ease::InOutElastic:
            return t < 0.5f ? 0.5f * InElastic(2 * t, params.amplitude, params.period)
                            : 0.5f + 0.5f * OutElastic(2 * t - 1, params.amplitude, params.period);
        case Ease::InBack:
            // Dips below 0 before rising: with the default overshoot, t = 0.5 gives 0.25 *
            // (1.35079 - 1.70158), about -0.088.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the swing; the larger overshoot makes
            // up for it. The default 1.70158 becomes about 2.595, and the dip stays near 0.1 as in
            // InBack.
            float s2 = s * 1.525f;
            if (t < 0.5f) {
                float u = 2 * t;
                return 0.5f * (u * u * ((s2 + 1) * u - s2));
            }
            float u = 2 * t - 2;
            return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
        case Ease::Linear:
        default:
            return t;
    }
}
