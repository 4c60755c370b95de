#include "devtools/LevelBot.h"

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
        if (TurtleEnemy* turtle = t.Get(); turtle && Cannon::ShowsPoint(turtle->GetTransform()->Position()))
            anyShown = true;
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
    if (!onScreen(p0)) return false;
    // A wide angle's long drag may leave the screen at its side: the finger stops short on the
    // same line, which aims the same.
    Vector3 p1 = cannon->ScreenPointForAngle(angle, dragTo);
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
        aim_.Cancel();
        return;
    }
    aim_.thinkTime = thinkTime;
    aim_.holdTime = holdTime;
    aim_.reaimTime = reaimTime;
    aim_.randomAimChance = randomAimChance;
    aim_.dragTo = 420;
    aim_.input = &input_;
    // Turn mode waits out a busy level and blocked input; a non-stop level only blocked input,
    // counting its think time on.
    const bool enabled = PointerDragInput::InputEnabled();
    const bool nonStop = level->IsNonStop();
    const bool waitReset = !nonStop && (level->IsBusy() || !enabled);
    if (aim_.Update(level, Time::DeltaTime(), waitReset, nonStop && !enabled) == AimMachine::Step::Shot) ++shots_;
}
