#pragma once
// The layer table: names for the 32 layers; "Default" is 0.
#include <cstdint>
#include <string>

class Layers {
public:
    // -1 when the name is unknown.
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    static void Define(int layer, const std::string& name);
    static uint32_t Mask(const std::string& name) {
        int l = NameToLayer(name);
        return l < 0 ? 0u : (1u << l);
    }
    static void Reset();
};
