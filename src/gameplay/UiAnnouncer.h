#pragma once
// A floating label ("+1", "+Ammo") shown where something was destroyed or collected.
#include "core/Enums.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

class TextMesh;

class UiAnnouncer : public Component {
public:
    Ref<TextMesh> textLabel;

    void Initialize(UiAnnouncerType type);
    // Builds the label's animation: grow, rise and fade, all starting together.
    Sequence PlayAnimation();

    void OnDisable() override;

private:
    Sequence sequence_;
};
