#pragma once
// Serialisable value ranges used in settings.
#include "platform/core/Random.h"
#include "platform/math/Math.h"

struct MinMaxFloat {
    float min = 0;
    float max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float min_, float max_) : min(min_), max(max_) {}
    // Uniform draw, both ends included.
    float Random() const { return ::Random::Range(min, max); }
    float Lerp(float t) const { return min + (max - min) * Mathf::Clamp01(t); }
};

struct MinMaxInt {
    int min = 0;
    int max = 0;
    MinMaxInt() = default;
    MinMaxInt(int min_, int max_) : min(min_), max(max_) {}
    // From min included to max excluded.
    int Random() const { return ::Random::Range(min, max); }
    // The clamped interpolation, truncated toward zero.
    int Lerp(float t) const { return static_cast<int>(min + (max - min) * Mathf::Clamp01(t)); }
};
