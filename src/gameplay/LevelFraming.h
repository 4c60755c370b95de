#pragma once
// Places the game camera so that a level's arena fits the part of the screen that the HUD leaves
// free, on any screen shape: the camera keeps its tilt, its vertical field of view is widened on
// screens narrower than the reference (never below the level's own floor), and its position is
// solved so that every point of the arena projects inside the free rectangle.
#include <vector>

#include "platform/math/Math.h"

class Camera;

namespace LevelFraming {

// The part of the screen that the game camera may fill, in pixels from the bottom-left, and the
// bottom edge of the top bar (also in pixels from the bottom).
struct PlayArea {
    Rect free;
    float hudBottom = 0;
};

// Moves `camera` (keeping its rotation) and sets its field of view to `verticalFov` so that
// every point lies inside `area` (screen pixels, bottom-left origin) with the camera as close as
// that allows; the slack on the other axis is shared equally. False (camera unchanged) for an
// empty screen, an empty rectangle or no points.
bool Fit(Camera& camera, const std::vector<Vector3>& points, const Rect& area, float verticalFov);

// The vertical field of view for `aspect` (width / height) that keeps the horizontal view of a
// screen of the reference shape (`defaultResolution` (dx, dy): aspect dy / dx; the UI's 720 × 1280
// portrait is (1280, 720)) shot with `referenceFov`, never below `floorFov`.
float AdaptedFov(float referenceFov, float aspect, float floorFov,
                 const Vector2& defaultResolution = Vector2(1280, 720));

}  // namespace LevelFraming
