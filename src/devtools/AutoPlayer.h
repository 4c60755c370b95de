#pragma once
// The game bot behind --autoplay: plays the whole game the way a player does, through the
// screens' pointer input only. It aims at a live block or turtle and fires (holding the finger
// down in non-stop levels), and answers the popups: next after a win, replay after a loss,
// skip after three losses of one level in a row, continue on the game-complete popup. With a
// level limit (--levels N) it stops the run after N level attempts, also when a person plays.
// With `shop` (--autoplay-shop) it also visits the shop between shots, as a player would: it
// spins a roulette it can pay for, buys a coin or gem pack by watching the sponsored card to its
// end, or equips a skin it owns, then goes back to the level.
#include "core/Enums.h"
#include "devtools/AimMachine.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Button;
class Level;

class AutoPlayer : public Component {
public:
    bool play = true;        // false: only count attempts toward the limit
    int levelLimit = -1;     // stop after this many level results (-1: never)
    float thinkTime = 0.3f;  // seconds before each shot and each popup answer
    float holdTime = 3.0f;   // non-stop: seconds the finger stays down
    float randomAimChance = 0.15f;
    int maxLossesInRow = 3;        // losses of one level before the bot skips it
    float giveUpSeconds = 60;      // game seconds without anything to aim at before it gives up
    bool shop = false;             // visit the shop between shots
    float shopChance = 0.5f;       // chance that a level attempt starts with a visit
    float shopGiveUpSeconds = 30;  // a visit that gets no further for this long leaves the shop

    int Attempts() const { return attempts_; }
    int Wins() const { return wins_; }
    int Losses() const { return losses_; }
    int Skips() const { return skips_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Level_OnLevelResult(bool win);
    bool AnswerPopups(float dt);
    void PlayLevel(Level* level, float dt);
    // Presses and releases the button where it is on the screen, as a finger would.
    bool Tap(Button* button);
    // One step of a shop visit; false when no visit is under way (the level may be played).
    bool Shop(Level* level, float dt);
    enum class ShopStep { None, Open, Tab, Errand, Card, Leave, Closing };
    enum class Errand { Spin, Pack, Equip };

    AimMachine aim_;  // its think timer also paces the popups' answers
    float noAimTime_ = 0;
    bool tapPending_ = false;
    Vector2 tapPoint_{0, 0};
    int attempts_ = 0, wins_ = 0, losses_ = 0, skips_ = 0;
    int lossesInRow_ = 0;
    int lostLevel_ = -1;
    bool quitting_ = false;
    ShopStep shopStep_ = ShopStep::None;
    Errand errand_ = Errand::Spin;
    ItemType tab_ = ItemType::PlayerSkin;
    int pageTurns_ = 0;              // pages to turn on the skin tab before the errand
    float shopWaited_ = 0;           // seconds in the current step
    Level* visitedLevel_ = nullptr;  // the attempt a visit was decided for (compared, never used)
    int visitedAttempt_ = -1;
};
