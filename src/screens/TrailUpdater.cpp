/*
 * Moves its object along the finger's drag and clears the trail at both ends of it. It listens to
 * PlayInput's class-wide events just while enabled, with itself as the key for unsubscribing.
 */
#include "screens/TrailUpdater.h"

#include "platform/render/TrailRenderer.h"
#include "platform/scene/Transform.h"
#include "gameplay/PlayInput.h"

void TrailUpdater::OnEnable() {
    PlayInput::OnBeginDragPosition.Subscribe(this, &TrailUpdater::GameScreenOnOnBeginDragPosition);
    PlayInput::OnPositionChange.Subscribe(this, &TrailUpdater::GameScreenOnOnPositionChange);
    PlayInput::OnEndDragPosition.Subscribe(this, &TrailUpdater::GameScreenOnOnEndDragPosition);
}

void TrailUpdater::OnDisable() {
    PlayInput::OnBeginDragPosition.Unsubscribe(this);
    PlayInput::OnPositionChange.Unsubscribe(this);
    PlayInput::OnEndDragPosition.Unsubscribe(this);
}

void TrailUpdater::GameScreenOnOnBeginDragPosition(Vector3 p) {
    // Moved before the clear, so that no streak joins the last drag's end to the new start.
    GetTransform()->SetPosition(Vector3(p.x, p.y, 0));
    if (TrailRenderer* trail = trailRenderer.Get()) trail->Clear();
}

void TrailUpdater::GameScreenOnOnPositionChange(Vector3 p) { GetTransform()->SetPosition(Vector3(p.x, p.y, 0)); }

void TrailUpdater::GameScreenOnOnEndDragPosition(Vector3) {
    if (TrailRenderer* trail = trailRenderer.Get()) trail->Clear();
}
