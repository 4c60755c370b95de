#pragma once
#include <string>
// The player's gun: turns about the vertical axis toward the dragged point within its angle
// limits, shows a ten-dot trajectory that bends once at the first obstacle, shows the balls
// left ("x5") with a pulse, and plays its firing animation for every ball.
#include <memory>
#include <vector>

#include "gameplay/TrajectoryPool.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

class Animator;
class TextMesh;

class Cannon : public Component {
public:
    static const std::string& ShotHash();

    Ref<Animator> animator;
    Ref<Transform> trajectoryTransform;
    Ref<Transform> rootTransform;
    Ref<Transform> ballSpawner;
    Ref<TextMesh> cannonBallsCountText;
    uint32_t trajectoryMask = 0;
    float minAngle = 0;
    float maxAngle = 0;
    Vector2 cannonPositionOnUi{0, 0};
    std::unique_ptr<TrajectoryPool> trajectoryPool;
    std::vector<Ref<Transform>> trajectoryObjects;  // the dots shown now, from the cannon outward
    Sequence cannonBallSequence;

    Transform* RootTransform() const { return rootTransform.Get(); }
    Transform* BallSpawner() const { return ballSpawner.Get(); }
    float MINAngle();
    float MAXAngle();

    void Initialize();
    // Reads the cannon's place on the screen again (after the camera was framed anew).
    void UpdateScreenPosition();
    // The cannon's viewport point through the game camera (z: its distance in front).
    Vector3 ViewportPoint() const;
    void UpdateBallCount(int ballCount);
    // Sets the ball label to `text` ("x5", or "x∞" for a level that fires without end) and pulses it.
    void UpdateBallLabel(const std::string& text);
    void Shot();
    void CreateTrajectory(const Vector3& currentPosition);
    void UpdateTrajectory(const Vector3& currentPosition);
    void ClearTrajectory(const Vector3& currentPostion);
    void UpdateRotation(const Vector3& currentPosition);

    // The rotation angle UpdateRotation gives for a screen point (degrees about +y).
    float AngleFor(const Vector3& currentPosition);
    // A screen point that UpdateRotation turns to `angle` (clamped to the limits); the bot and
    // the tests aim with it.
    Vector3 ScreenPointForAngle(float angle, float distance = 400);
    // Whether the game camera shows the cannon: in front of it and inside the screen.
    bool IsOnScreen() const;
    // Whether the game camera shows this world point: in front of it and inside the screen.
    static bool ShowsPoint(const Vector3& world);

    void OnDestroy() override;
};
