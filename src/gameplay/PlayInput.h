#pragma once
// The level's aiming input, between the screen that takes the pointer and the level that aims:
// three class-wide drag events (screen pixels, z = 0), the switch that holds aiming off, and the
// part of the screen the level may fill. The interface (the game screen, the UI manager) feeds
// it and measures the area; the level only listens, so play never includes the interface.
#include "gameplay/LevelFraming.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"

class PlayInput {
public:
    static inline Event<Vector3> OnBeginDragPosition;
    static inline Event<Vector3> OnPositionChange;
    static inline Event<Vector3> OnEndDragPosition;

    // The level's switch for aiming input: while any sender holds it off (a burst and the step
    // after it), the screen's drags and taps reach no level.
    static void SetEnabled(bool enabled, const void* sender);
    static bool Enabled();

    // Whether the interface passes pointer input on at all (off while a screen transition runs);
    // true when no interface said.
    using InterfaceGate = bool (*)();
    static void SetInterfaceGate(InterfaceGate gate);
    static bool InterfaceOpen();

    // The part of the screen the level may fill (inside the safe area, below the top bar, with a
    // small margin) and the top bar's bottom edge, in pixels from the bottom-left. Read from the
    // live game screen's layout through the measure the screens register; without one (a level
    // played on its own) from the same layout's sizes, so that a level frames the same either way.
    static LevelFraming::PlayArea Area();
    // The game screen's top bar height and the margins around the play area, in the UI's
    // reference units (content/screens/GameScreen.json).
    static constexpr float TopBarHeight = 250;
    static constexpr float PlayMargin = 16;
    // Measures the live game screen: its top bar's bottom edge (pixels from the bottom) and its
    // canvas's scale; false when no game screen is shown.
    using LayoutMeasure = bool (*)(float& hudBottom, float& scale);
    static void SetLayoutMeasure(LayoutMeasure measure);
};
