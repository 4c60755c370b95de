/*
 * Moves its own transform along the drag events. Those belong to the GameScreen class, so no
 * reference to a particular screen is needed.
 */
#include "screens/TrailUpdater.h"

#include "platform/render/TrailRenderer.h"
#include "platform/scene/Transform.h"
#include "screens/GameScreen.h"

void TrailUpdater::OnEnable() {
    GameScreen::OnBeginDragPosition.Subscribe(this, &TrailUpdater::GameScreenOnOnBeginDragPosition);
    GameScreen::OnPositionChange.Subscribe(this, &TrailUpdater::GameScreenOnOnPositionChange);
    GameScreen::OnEndDragPosition.Subscribe(this, &TrailUpdater::GameScreenOnOnEndDragPosition);
}

void TrailUpdater::OnDisable() {
    GameScreen::OnBeginDragPosition.Unsubscribe(this);
    GameScreen::OnPositionChange.Unsubscribe(this);
    GameScreen::OnEndDragPosition.Unsubscribe(this);
}

void TrailUpdater::GameScreenOnOnBeginDragPosition(Vector3 p) {
    // Move first, then clear: the jump from the last drag's end to the new start must not leave a
    // streak.
    GetTransform()->SetPosition(Vector3(p.x, p.y, 0));
    if (TrailRenderer* trail = trailRenderer.Get()) trail->Clear();
}

void TrailUpdater::GameScreenOnOnPositionChange(Vector3 p) { GetTransform()->SetPosition(Vector3(p.x, p.y, 0)); }

// Also runs after a plain tap, which raises this event with no begin.
void TrailUpdater::GameScreenOnOnEndDragPosition(Vector3) {
    if (TrailRenderer* trail = trailRenderer.Get()) trail->Clear();
}
