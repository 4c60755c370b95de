#pragma once
// A fading finger trail: follows the game screen's drag points on a screen-aligned canvas whose
// units are pixels, and starts afresh with every drag.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class TrailRenderer;

class TrailUpdater : public Component {
public:
    Ref<TrailRenderer> trailRenderer;

    void OnEnable() override;
    void OnDisable() override;

    void GameScreenOnOnBeginDragPosition(Vector3 position);
    void GameScreenOnOnPositionChange(Vector3 position);
    void GameScreenOnOnEndDragPosition(Vector3 position);
};
