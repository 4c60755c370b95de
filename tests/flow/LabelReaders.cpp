// Reads the 3D labels for GameScreenFlowTest (their header clashes with the UI text's).
#include <string>

#include "gameplay/Cannon.h"
#include "gameplay/CubeObject.h"
#include "platform/render/TextMesh.h"

float BlockLabelOutline(CubeObject* cube) { return cube->healthText ? cube->healthText->outlineWidth : 0; }
std::string BallLabel(Cannon* cannon) {
    return cannon->cannonBallsCountText ? cannon->cannonBallsCountText->Text() : "";
}
