/*
 * Draws every random value from one shared 128-bit state: Seed fills it, NextBits steps it, and
 * the ranges and sphere points are built on NextBits. Repeating a sequence takes the same seed and
 * the same order of calls.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace {
// xoshiro128** : small, fast and the same everywhere.
uint32_t state[4];
uint32_t seedValue = 0;

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Spreads the seed over the state: from four zero words NextBits would return 0 forever, and this
// gives even seed 0 a nonzero state.
uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

struct AutoSeed {
    AutoSeed() { Random::Seed(12345); }
} autoSeed;
}  // namespace

void Random::Seed(uint32_t seed) {
    seedValue = seed;
    uint64_t x = seed;
    for (auto& s : state) s = SplitMix(x);
}

uint32_t Random::CurrentSeed() { return seedValue; }

uint32_t Random::NextBits() {
    uint32_t result = Rotl(state[1] * 5, 7) * 9;
    uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 11);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Scales 32 random bits by the span and keeps the high half: for Range(2, 5) the span is 3,
    // and bits 0x80000000 give 1, so 3.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextBits()) * span) >> 32));
}

float Random::Value() { return static_cast<float>(NextBits() / 4294967295.0); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

glm::vec3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 6.28318530718f);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// The cube root fills the volume evenly; Value() alone would crowd points near the centre.
glm::vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }
