#include "gameplay/LevelBot.h"

#include <cmath>

#include "core/GameManager.h"
#include "gameplay/Cannon.h"
#include "gameplay/CubeObject.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/Random.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

bool LevelBot::ChooseAim(Level* level, float randomAimChance, float dragTo, Vector2& press, Vector2& drag) {
    Cannon* cannon = level->cannon.Get();
    if (!cannon) return false;
    // A camera that does not show the cannon leaves nothing to aim from: the cannon must lie in
    // front of the game camera and inside its view. (The aiming pivot, 200 px below the cannon's
    // screen point, may well be off the bottom of the screen once the camera frames the arena.)
    GameManager* gm = GameManager::InstanceIfExist();
    Camera* camera = gm && gm->GameCamera() ? nullptr : Camera::Main();
    Vector3 world = cannon->GetTransform()->Position();
    Vector3 view = camera ? camera->WorldToViewportPoint(world) : GameManager::WorldToViewPoint(world);
    if (!(view.z > 0 && view.x >= 0 && view.x <= 1 && view.y >= 0 && view.y <= 1)) return false;
    int blocks = static_cast<int>(level->cubeObjects.size());
    int turtles = static_cast<int>(level->turtleEnemies.size());
    float angle = 0;
    bool aimed = false;
    if (blocks + turtles > 0 && Random::Value() >= randomAimChance) {
        int pick = Random::Range(0, blocks + turtles);
        Transform* target = nullptr;
        if (pick < blocks) {
            if (CubeObject* c = level->cubeObjects[pick].Get()) target = c->GetTransform();
        } else if (TurtleEnemy* t = level->turtleEnemies[pick - blocks].Get()) {
            target = t->GetTransform();
        }
        Transform* spawner = cannon->BallSpawner();
        if (target && spawner) {
            Vector3 d = target->Position() - spawner->Position();
            // The line of fire at angle a is (-cos a, 0, sin a).
            angle = std::atan2(d.z, -d.x) * Mathf::Rad2Deg;
            aimed = true;
        }
    }
    if (!aimed) angle = Random::Range(cannon->MINAngle(), cannon->MAXAngle());
    Vector3 p0 = cannon->ScreenPointForAngle(angle, 360);
    Vector3 p1 = cannon->ScreenPointForAngle(angle, dragTo);
    press = Vector2(p0.x, p0.y);
    drag = Vector2(p1.x, p1.y);
    return true;
}

void LevelBot::Update() {
    LevelPlayer* p = player.Get();
    Level* level = p ? p->CurrentLevel() : nullptr;
    if (!level || level->IsResultDecided()) {
        if (input_.IsPressed()) input_.Release(target_);
        state_ = State::Idle;
        return;
    }
    float dt = Time::DeltaTime();
    if (level->IsNonStop())
        UpdateNonStop(level, dt);
    else
        UpdateTurnMode(level, dt);
}

void LevelBot::UpdateTurnMode(Level* level, float dt) {
    switch (state_) {
        case State::Idle: {
            if (level->IsBusy() || !PointerDragInput::InputEnabled()) {
                timer_ = 0;
                return;
            }
            timer_ += dt;
            if (timer_ < thinkTime) return;
            timer_ = 0;
            Vector2 press;
            if (!ChooseAim(level, randomAimChance, 420, press, target_)) return;
            input_.Press(press);
            state_ = State::Pressed;
            return;
        }
        case State::Pressed:
            input_.Move(target_);
            state_ = State::Dragging;
            return;
        case State::Dragging:
            input_.Release(target_);
            ++shots_;
            state_ = State::Idle;
            return;
        case State::Holding: state_ = State::Idle; return;
    }
}

void LevelBot::UpdateNonStop(Level* level, float dt) {
    switch (state_) {
        case State::Idle: {
            timer_ += dt;
            if (timer_ < thinkTime || !PointerDragInput::InputEnabled()) return;
            timer_ = 0;
            Vector2 press;
            if (!ChooseAim(level, randomAimChance, 420, press, target_)) return;
            input_.Press(press);
            state_ = State::Pressed;
            return;
        }
        case State::Pressed:
            input_.Move(target_);
            holdTimer_ = 0;
            timer_ = 0;
            ++shots_;
            state_ = State::Holding;
            return;
        case State::Holding: {
            holdTimer_ += dt;
            timer_ += dt;
            if (holdTimer_ >= holdTime) {
                input_.Release(target_);
                timer_ = 0;
                state_ = State::Idle;
                return;
            }
            if (timer_ >= reaimTime) {
                timer_ = 0;
                Vector2 press;
                if (ChooseAim(level, randomAimChance, 420, press, target_)) input_.Move(target_);
            }
            return;
        }
        case State::Dragging: state_ = State::Idle; return;
    }
}
