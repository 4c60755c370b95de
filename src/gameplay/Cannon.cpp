#include "gameplay/Cannon.h"

#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "core/GameSettings.h"
#include "platform/core/Screen.h"
#include "platform/scene/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Animator.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

namespace {
constexpr int kTrajectoryDots = 10;  // dots in the aiming line
}  // namespace

const std::string& Cannon::ShotHash() {
    static const std::string id = "Shot";
    return id;
}

// A limit of about zero counts as not set and is taken from the settings on first use; a value put
// in the field beforehand wins.
float Cannon::MINAngle() {
    if (Mathf::Approximately(minAngle, 0)) minAngle = GameSettings::Instance()->MINAngle();
    return minAngle;
}

float Cannon::MAXAngle() {
    if (Mathf::Approximately(maxAngle, 0)) maxAngle = GameSettings::Instance()->MAXAngle();
    return maxAngle;
}

void Cannon::UpdateScreenPosition() {
    Vector3 viewport = ViewportPoint();
    // The UI camera covers the whole screen: viewport to pixels is a plain scale.
    Vector2 screen(viewport.x * static_cast<float>(Screen::Width()), viewport.y * static_cast<float>(Screen::Height()));
    cannonPositionOnUi = Vector2(screen.x, screen.y - 200.0f);
}

void Cannon::Initialize() {
    trajectoryPool =
        std::make_unique<TrajectoryPool>(GameSettings::Instance()->TrajectoryTemplate(), trajectoryTransform.Get());
    trajectoryObjects.reserve(kTrajectoryDots);
    // The dots are made with the cannon, each with a material of its own (CreateTrajectory
    // sets their alpha by their place in the line, which changes from drag to drag), so that
    // aiming in play makes nothing.
    for (int i = 0; i < kTrajectoryDots; ++i) {
        Transform* dot = trajectoryPool->Rent();
        if (!dot) break;
        if (Renderer* renderer = dot->GetGameObject()->GetComponentInChildren<Renderer>()) renderer->GetMaterial();
        trajectoryObjects.push_back(Ref<Transform>(dot));
    }
    ClearTrajectory(Vector3(0));
    Transform* root = rootTransform.Get();
    UpdateScreenPosition();
    // Stand in the middle of the range until the first drag, so that a tap before any drag
    // fires inside the limits.
    if (root) root->SetRotation(Quat::AngleAxis((MINAngle() + MAXAngle()) / 2, Vec3::Up));
}

namespace {
// Through the game camera of GameManager; a level played on its own has only the main camera.
Vector3 GameViewportPoint(const Vector3& world) {
    GameManager* gm = GameManager::InstanceIfExist();
    Camera* camera = gm && gm->GameCamera() ? nullptr : Camera::Main();
    return camera ? camera->WorldToViewportPoint(world) : GameManager::WorldToViewPoint(world);
}
}  // namespace

Vector3 Cannon::ViewportPoint() const {
    Transform* root = rootTransform.Get();
    return GameViewportPoint(root ? root->Position() : GetTransform()->Position());
}

bool Cannon::ShowsPoint(const Vector3& world) {
    Vector3 v = GameViewportPoint(world);
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

bool Cannon::IsOnScreen() const {
    Transform* root = rootTransform.Get();
    return ShowsPoint(root ? root->Position() : GetTransform()->Position());
}

void Cannon::UpdateBallCount(int ballCount) { UpdateBallLabel("x" + std::to_string(ballCount)); }

void Cannon::UpdateBallLabel(const std::string& label) {
    TextMesh* text = cannonBallsCountText.Get();
    if (!text) return;
    text->SetText(label);
    if (!cannonBallSequence) {
        Transform* t = text->GetTransform();
        cannonBallSequence = Tweens::CreateSequence();
        cannonBallSequence.Append(Tweens::Scale(t, Vector3(1.15f), 0.05f));
        cannonBallSequence.Append(Tweens::Scale(t, Vector3(1.0f), 0.05f));
        cannonBallSequence.SetAutoKill(false);
    }
    if (cannonBallSequence.IsComplete())
        cannonBallSequence.Restart();
    else
        cannonBallSequence.Play();
}

void Cannon::Shot() {
    if (Animator* a = animator.Get()) a->SetTrigger(ShotHash());
}

// Only the sideways share of the direction from the reference counts. With limits -60 and 60, a
// point 300 right and 400 above has length 500, so a is 0.6 and the angle 36. The height's sign is
// not used: a point as far below gives the same angle.
float Cannon::AngleFor(const Vector3& currentPosition) {
    Vector3 d(currentPosition.x - cannonPositionOnUi.x, currentPosition.y - cannonPositionOnUi.y, currentPosition.z);
    // A point exactly on the reference gives the zero vector, which stays zero: the middle angle.
    d = Vec::Normalized(d);
    float a = d.x;
    float target;
    if (a >= 0) {
        target = MAXAngle();
    } else {
        target = MINAngle();
        a = -a;
    }
    float middle = (MAXAngle() + MINAngle()) / 2;
    return Mathf::Lerp(middle, target, Mathf::Clamp01(a));
}

Vector3 Cannon::ScreenPointForAngle(float angle, float distance) {
    float lo = MINAngle(), hi = MAXAngle();
    float middle = (lo + hi) / 2;
    angle = Mathf::Clamp(angle, std::min(lo, hi), std::max(lo, hi));
    float a = 0;
    if (angle >= middle && hi != middle)
        a = (angle - middle) / (hi - middle);
    else if (angle < middle && lo != middle)
        a = -(angle - middle) / (lo - middle);
    a = Mathf::Clamp(a, -1.0f, 1.0f);
    float up = std::sqrt(std::max(0.0f, 1 - a * a));
    return Vector3(cannonPositionOnUi.x + a * distance, cannonPositionOnUi.y + up * distance, 0);
}

void Cannon::UpdateRotation(const Vector3& currentPosition) {
    Transform* root = rootTransform.Get();
    if (!root) return;
    root->SetRotation(Quat::AngleAxis(AngleFor(currentPosition), Vec3::Up));
}

void Cannon::CreateTrajectory(const Vector3& currentPosition) {
    UpdateRotation(currentPosition);
    Transform* origin = trajectoryTransform.Get();
    if (!origin || !trajectoryPool) return;
    Vector3 r = origin->Right();
    const AnimationCurve& alpha = GameSettings::Instance()->AlphaCurve();
    for (int i = 0; i < kTrajectoryDots; ++i) {
        Transform* dot = trajectoryPool->Rent();
        if (!dot) break;  // no dot template: the pool has said so once
        float value = alpha.Evaluate(static_cast<float>(i) / static_cast<float>(kTrajectoryDots));
        if (!Mathf::Approximately(value, 1)) {
            if (Renderer* renderer = dot->GetGameObject()->GetComponentInChildren<Renderer>()) {
                MaterialPtr own = renderer->GetMaterial();
                Color c = own->GetColor("_Color");
                own->SetColor("_Color", Color(c.r, c.g, c.b, value));
            }
        }
        dot->SetPosition(origin->Position() - r * static_cast<float>(i + 1));
        trajectoryObjects.push_back(Ref<Transform>(dot));
    }
}

void Cannon::UpdateTrajectory(const Vector3& currentPosition) {
    UpdateRotation(currentPosition);
    Transform* t = trajectoryTransform.Get();
    if (!t) return;
    Vector3 dir = -t->Right();
    int n = static_cast<int>(trajectoryObjects.size());
    Vector3 origin = t->Position();
    RaycastHit hit;
    // Dots stand one unit apart, so a ray of n units reaches exactly to the last one; an obstacle
    // beyond it bends nothing.
    if (!Physics::Raycast(origin, dir, hit, static_cast<float>(n), trajectoryMask)) {
        for (int i = 0; i < n; ++i)
            if (Transform* dot = trajectoryObjects[i].Get()) dot->SetPosition(origin + dir * static_cast<float>(i + 1));
        return;
    }
    Vector3 b = Vec::Reflect(dir, hit.normal);
    // Dropping the vertical part keeps the bent dots at one height, even off a sloped surface.
    b.y = 0;
    // Dots farther from the cannon than the hit point lie past it. (Measured from the ray's
    // origin: measured from the world origin the test fails for any cannon not standing there.)
    float hitLength = Vec::Distance(origin, hit.point);
    for (int i = 0; i < n; ++i) {
        Transform* dot = trajectoryObjects[i].Get();
        // Going outward matters, since a bent dot builds on the one just placed. With a hit at 3.5
        // units, dots 1 to 3 stay on the line, dot 4 is dot 3 plus b, and dot 5 is dot 4 plus b.
        Transform* previous = trajectoryObjects[i > 0 ? i - 1 : 0].Get();
        if (!dot) continue;
        Vector3 s = origin + dir * static_cast<float>(i + 1);
        if (Vec::Distance(origin, s) > hitLength && previous)
            dot->SetPosition(previous->Position() + b);
        else
            dot->SetPosition(s);
    }
}

void Cannon::ClearTrajectory(const Vector3&) {
    if (trajectoryPool)
        for (const Ref<Transform>& dot : trajectoryObjects) trajectoryPool->Return(dot.Get());
    trajectoryObjects.clear();
}

void Cannon::OnDestroy() {
    // The sequence does not end itself on completion, so it is killed here along with the gun.
    if (cannonBallSequence) cannonBallSequence.Kill();
    cannonBallSequence = Sequence();
}
