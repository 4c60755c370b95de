#pragma once
// The aiming state machine of both bots (LevelBot, AutoPlayer): waits its think time, presses
// on the cannon's line of fire, drags out to aim and releases (turn mode), or keeps the finger
// down and re-aims now and then before lifting it (non-stop levels). The bot around it decides
// when it may act; this decides what the finger does.
#include "platform/math/Math.h"

class Level;
class PointerDragInput;

class AimMachine {
public:
    float thinkTime = 0.25f;       // seconds of waiting before a press
    float holdTime = 3.0f;         // non-stop: seconds the finger stays down
    float reaimTime = 0.5f;        // non-stop: seconds between re-aims while holding
    float randomAimChance = 0.2f;  // share of shots at a random angle
    float dragTo = 420;            // px along the line of fire that a drag goes out to
    // The finger: a drag input of the bot's own, or (null) the screens' pointer (PointerInput).
    PointerDragInput* input = nullptr;

    // What a frame did.
    enum class Step { None, Pressed, Shot, NoAim };

    // One frame. While `waitReset` (the level is busy, say) a waiting machine waits and starts
    // its think time again; while `blocked` it waits but keeps counting. NoAim: the think time
    // ran out and there was nothing to aim at (WaitedSeconds says how long it had waited).
    // Shot: a shot left (the release in turn mode, the hold's start in non-stop levels).
    Step Update(Level* level, float dt, bool waitReset, bool blocked);
    // Lifts a finger that is down and waits again (a result came, a popup opened).
    void Cancel();
    bool Waiting() const { return state_ == State::Idle; }
    float WaitedSeconds() const { return waited_; }
    // The think timer starts again (the bot could not act this frame).
    void ResetTimer() { timer_ = 0; }
    // The same think time paces the bot's other answers (AutoPlayer's popups): true, and the
    // timer starts again, once it has run out.
    bool Think(float dt) {
        timer_ += dt;
        if (timer_ < thinkTime) return false;
        timer_ = 0;
        return true;
    }

private:
    void Press(const Vector2& p);
    void Move(const Vector2& p);
    void Release(const Vector2& p);

    enum class State { Idle, Pressed, Dragging, Holding };
    State state_ = State::Idle;
    float timer_ = 0;
    float holdTimer_ = 0;
    float waited_ = 0;
    Vector2 target_{0, 0};
};
