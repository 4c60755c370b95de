/*
 * Holds the state shared between the interface and the level's aiming: the senders that currently
 * hold aiming off, and two optional hooks for the interface gate and the layout measure. Aiming is
 * on while the sender list is empty; Area works out the play rectangle afresh on each call.
 */
#include "gameplay/PlayInput.h"

#include <algorithm>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/core/StaticState.h"

namespace {
PlayInput::InterfaceGate interfaceGate = nullptr;
PlayInput::LayoutMeasure layoutMeasure = nullptr;

std::vector<const void*>& Senders() {
    static std::vector<const void*>* senders = [] {
        static std::vector<const void*> list;
        StaticState::OnReset([] { list.clear(); });
        return &list;
    }();
    return *senders;
}
}  // namespace

void PlayInput::SetEnabled(bool enabled, const void* sender) {
    // A sender is listed at most once, so repeated disables by one sender are undone by a single
    // enable, while other senders still hold aiming off.
    std::vector<const void*>& senders = Senders();
    auto it = std::find(senders.begin(), senders.end(), sender);
    if (enabled && it != senders.end()) senders.erase(it);
    if (!enabled && it == senders.end()) senders.push_back(sender);
}

bool PlayInput::Enabled() { return Senders().empty(); }

void PlayInput::SetInterfaceGate(InterfaceGate gate) { interfaceGate = gate; }
bool PlayInput::InterfaceOpen() { return !interfaceGate || interfaceGate(); }

void PlayInput::SetLayoutMeasure(LayoutMeasure measure) { layoutMeasure = measure; }

LevelFraming::PlayArea PlayInput::Area() {
    const Rect safe = Screen::SafeArea();
    // The screens' canvases expand their 720 × 1280 reference to the screen.
    float scale = Screen::Width() > 0 && Screen::Height() > 0
                      ? std::min(float(Screen::Width()) / 720.0f, float(Screen::Height()) / 1280.0f)
                      : 1.0f;
    // On a 1080 × 1920 screen that is all safe area, scale is 1.5, so the bar takes 375 pixels and
    // hudBottom is 1545.
    float hudBottom = safe.y + safe.height - TopBarHeight * scale;
    if (layoutMeasure) {
        float measuredBottom = hudBottom, measuredScale = scale;
        if (layoutMeasure(measuredBottom, measuredScale)) hudBottom = measuredBottom, scale = measuredScale;
    }
    const float m = PlayMargin * scale;
    LevelFraming::PlayArea area;
    area.hudBottom = hudBottom;
    // Continuing that example, m is 24 and the free height is 1545 - 24 - 24 = 1497.
    area.free = Rect(safe.x + m, safe.y + m, safe.width - 2 * m, hudBottom - m - (safe.y + m));
    return area;
}
