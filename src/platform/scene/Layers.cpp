/*
 * Keeps one process-wide table of 32 layer names, built on first use, and looks names up by a
 * linear search; slots without a name hold an empty string.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

// The lowest matching index wins when a name is defined twice. An empty name gives -1; otherwise
// it would match the first unnamed slot, 3 by default.
int Layers::NameToLayer(const std::string& name) {
    auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && names[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

void Layers::Define(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[layer] = name;
}

void Layers::Reset() {
    auto& names = Names();
    for (auto& n : names) n.clear();
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}
