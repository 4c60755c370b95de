#pragma once
// Small shared helpers.
#include <cmath>
#include <cstdint>
#include <limits>

class GameObject;

namespace CommonUtility {

// `toRound` minus the remainder of toRound / roundCoeff (the remainder takes the sign of
// toRound): positive values round down, negative ones up, to a multiple of roundCoeff.
// The step must be positive.
inline float RoundDown(float toRound, float roundCoeff) { return toRound - std::fmod(toRound, roundCoeff); }

// a + b clamped to the 32-bit range: counts and balances never wrap around.
inline int32_t SaturatingAdd(int64_t a, int64_t b) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    a = a < lo ? lo : (a > hi ? hi : a);
    b = b < 2 * lo ? 2 * lo : (b > 2 * hi ? 2 * hi : b);
    int64_t sum = a + b;
    return static_cast<int32_t>(sum < lo ? lo : (sum > hi ? hi : sum));
}

// Switches the object's own active flag only when it differs.
void SetObjectActive(GameObject* object, bool active);

}  // namespace CommonUtility
