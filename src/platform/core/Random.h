#pragma once
// The shared random source. Its own mapping from raw bits to ranges keeps runs with the same
// seed identical on every standard library.
#include <cstdint>

#include <glm/vec3.hpp>

class Random {
public:
    static void Seed(uint32_t seed);
    static uint32_t CurrentSeed();
    // Integer from min included to max excluded; min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Float from min to max, both ends possible.
    static float Range(float min, float max);
    // Float in [0, 1].
    static float Value();
    static glm::vec3 OnUnitSphere();
    static glm::vec3 InsideUnitSphere();
    static uint32_t NextBits();
};
