/*
 * Plays a level by itself by making the press, move and release calls of a finger drag. Each
 * update looks up the player's current level and, while its result is open, advances one small
 * state machine by the turn or the non-stop rules. ChooseAim supplies both ends of a drag: the
 * press point, used at once, and the drag end, kept in target_ because later updates move to it
 * and release there.
 */
#include "gameplay/LevelBot.h"

#include <cmath>

#include "gameplay/Cannon.h"
#include "gameplay/CubeObject.h"
#include "gameplay/Level.h"
#include "gameplay/LevelPlayer.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

// On false, press and drag are left unwritten, so a caller's earlier drag point stays valid.
bool LevelBot::ChooseAim(Level* level, float randomAimChance, float dragTo, Vector2& press, Vector2& drag) {
    Cannon* cannon = level->cannon.Get();
    if (!cannon) return false;
    // A camera that does not show the cannon leaves nothing to drag on. (The aiming pivot sits
    // 200 px below the cannon, off the screen's bottom edge when the framing puts the cannon
    // low, so it is the cannon that is checked, and each drag's press and end.)
    if (!cannon->IsOnScreen()) return false;
    // Nor does one that shows none of the level's blocks and turtles.
    bool anyShown = false;
    for (const auto& c : level->cubeObjects)
        if (CubeObject* cube = c.Get(); cube && Cannon::ShowsPoint(cube->GetTransform()->Position())) anyShown = true;
    for (const auto& t : level->turtleEnemies)
        if (TurtleEnemy* turtle = t.Get(); turtle && Cannon::ShowsPoint(turtle->GetTransform()->Position())) anyShown = true;
    if (!anyShown && (!level->cubeObjects.empty() || !level->turtleEnemies.empty())) return false;
    auto onScreen = [](const Vector3& p) {
        return p.x >= 0 && p.x <= static_cast<float>(Screen::Width()) && p.y >= 0 &&
               p.y <= static_cast<float>(Screen::Height());
    };
    int blocks = static_cast<int>(level->cubeObjects.size());
    int turtles = static_cast<int>(level->turtleEnemies.size());
    float angle = 0;
    bool aimed = false;
    if (blocks + turtles > 0 && Random::Value() >= randomAimChance) {
        // One draw covers both lists, and the indexing needs an exclusive upper bound. With 3
        // blocks and 2 turtles, picks 0 to 2 are blocks and pick 3 is turtle 0.
        int pick = Random::Range(0, blocks + turtles);
        Transform* target = nullptr;
        if (pick < blocks) {
            if (CubeObject* c = level->cubeObjects[pick].Get()) target = c->GetTransform();
        } else if (TurtleEnemy* t = level->turtleEnemies[pick - blocks].Get()) {
            target = t->GetTransform();
        }
        Transform* spawner = cannon->BallSpawner();
        if (target && spawner) {
            // Height is ignored: an offset of (-3, y, 3) gives atan2(3, 3), which is 45 degrees.
            Vector3 d = target->Position() - spawner->Position();
            // The line of fire at angle a is (-cos a, 0, sin a).
            angle = std::atan2(d.z, -d.x) * Mathf::Rad2Deg;
            aimed = true;
        }
    }
    // Also reached when the picked reference is empty or the cannon has no spawner.
    if (!aimed) angle = Random::Range(cannon->MINAngle(), cannon->MAXAngle());
    Vector3 p0 = cannon->ScreenPointForAngle(angle, 360);
    if (!onScreen(p0)) return false;
    // A wide angle's long drag may leave the screen at its side: the finger stops short on the
    // same line, which aims the same.
    Vector3 p1 = cannon->ScreenPointForAngle(angle, dragTo);
    // From 420 this tries 410, 400, 390 and last 380, so the drag still ends beyond the press at
    // 360.
    for (float d = dragTo; !onScreen(p1) && d > 380; d -= 10) p1 = cannon->ScreenPointForAngle(angle, d - 10);
    if (!onScreen(p1)) return false;
    press = Vector2(p0.x, p0.y);
    drag = Vector2(p1.x, p1.y);
    return true;
}

void LevelBot::Update() {
    LevelPlayer* p = player.Get();
    Level* level = p ? p->CurrentLevel() : nullptr;
    if (!level || level->IsResultDecided()) {
        // Without this release, a result decided in mid-drag would leave the pointer pressed.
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
                // Thinking time restarts while the level is busy, so the full wait follows the end
                // of a burst.
                timer_ = 0;
                return;
            }
            timer_ += dt;
            if (timer_ < thinkTime) return;
            // Reset before aiming, so a failed choice waits the whole thinkTime again before the
            // next try.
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
            // Releases where the last move went, which keeps the aim unchanged; press, move and
            // release take three successive updates.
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
            // From here timer_ measures the time since the last re-aim, no longer thinking time.
            timer_ = 0;
            // Counts once per hold, however many balls it fires.
            ++shots_;
            state_ = State::Holding;
            return;
        case State::Holding: {
            holdTimer_ += dt;
            timer_ += dt;
            // Checked before re-aiming, so the release wins when both fall due. With holdTime 3
            // and reaimTime 1, the aim moves at about 1 and 2 seconds and the finger lifts at 3.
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
