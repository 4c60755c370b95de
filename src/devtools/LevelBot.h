#pragma once
// The autoplay bot: aims at a random live block or turtle (sometimes at a random angle) and
// fires every turn until the level has its result. It plays through the same drag input as a
// finger, so blocked input stops it too. In non-stop mode it keeps the finger down, re-aiming
// now and then, and lifts it briefly between holds.
#include "devtools/AimMachine.h"
#include "gameplay/PointerDragInput.h"
#include "platform/scene/Component.h"

class LevelPlayer;
class Level;

class LevelBot : public Component {
public:
    Ref<LevelPlayer> player;
    float thinkTime = 0.25f;       // seconds between the end of a turn and the next press
    float randomAimChance = 0.2f;  // share of shots at a random angle
    float holdTime = 3.0f;         // non-stop: seconds the finger stays down
    float reaimTime = 0.5f;        // non-stop: seconds between re-aims while holding

    void Update() override;
    int Shots() const { return shots_; }

    // Picks a live block or turtle (or, with `randomAimChance`, a random angle) and gives the
    // screen points of a press on the cannon's line of fire and of a drag out to `dragTo` px.
    // False when the cannon is not on the screen (nothing can be aimed from there).
    static bool ChooseAim(Level* level, float randomAimChance, float dragTo, Vector2& press, Vector2& drag);

private:
    AimMachine aim_;
    int shots_ = 0;
    PointerDragInput input_;
};
