#pragma once
// Small shared helpers.
#include <cmath>

class GameObject;

namespace CommonUtility {

// `toRound` minus the remainder of toRound / roundCoeff (the remainder takes the sign of
// toRound): positive values round down, negative ones up, to a multiple of roundCoeff.
// The step must be positive.
inline float RoundDown(float toRound, float roundCoeff) { return toRound - std::fmod(toRound, roundCoeff); }

// Switches the object's own active flag only when it differs.
void SetObjectActive(GameObject* object, bool active);

}  // namespace CommonUtility
