/*
 * Spreads one finger gesture over successive Update calls, through the given input or the shared
 * pointer. An idle machine waits, ChooseAim fills the press point and target_, the next call drags
 * there, and a later one lifts. Both waitReset and blocked count only while idle, so a gesture
 * under way runs on.
 */
#include "devtools/AimMachine.h"

#include "gameplay/Level.h"
#include "devtools/LevelBot.h"
#include "gameplay/PointerDragInput.h"
#include "platform/ui/EventSystem.h"

void AimMachine::Press(const Vector2& p) {
    if (input)
        input->Press(p);
    else
        PointerInput::Press(p);
}

void AimMachine::Move(const Vector2& p) {
    if (input)
        input->Move(p);
    else
        PointerInput::Move(p);
}

void AimMachine::Release(const Vector2& p) {
    if (input)
        input->Release(p);
    else
        PointerInput::Release(p);
}

void AimMachine::Cancel() {
    if (state_ != State::Idle) Release(target_);
    state_ = State::Idle;
}

AimMachine::Step AimMachine::Update(Level* level, float dt, bool waitReset, bool blocked) {
    switch (state_) {
        case State::Idle: {
            if (waitReset) {
                timer_ = 0;
                return Step::None;
            }
            timer_ += dt;
            // While blocked, timer_ keeps growing, so the press comes on the first unblocked call
            // after thinkTime.
            if (timer_ < thinkTime || blocked) return Step::None;
            waited_ = timer_;
            // Cleared before the search, so a NoAim is followed by another full think time.
            timer_ = 0;
            Vector2 press;
            if (!LevelBot::ChooseAim(level, randomAimChance, dragTo, press, target_)) return Step::NoAim;
            Press(press);
            state_ = State::Pressed;
            return Step::Pressed;
        }
        case State::Pressed:
            Move(target_);
            holdTimer_ = 0;
            timer_ = 0;
            // Turn mode lifts on the next call: press, drag and release take three Updates.
            if (!level->IsNonStop()) {
                state_ = State::Dragging;
                return Step::None;
            }
            state_ = State::Holding;
            return Step::Shot;
        case State::Dragging:
            Release(target_);
            state_ = State::Idle;
            return Step::Shot;
        case State::Holding: {
            holdTimer_ += dt;
            timer_ += dt;
            if (holdTimer_ >= holdTime) {
                Release(target_);
                timer_ = 0;
                state_ = State::Idle;
                return Step::None;
            }
            if (timer_ >= reaimTime) {
                timer_ = 0;
                Vector2 press;
                // When nothing is found the finger is not moved, and the next try comes after
                // another reaimTime.
                if (LevelBot::ChooseAim(level, randomAimChance, dragTo, press, target_)) Move(target_);
            }
            return Step::None;
        }
    }
    return Step::None;
}
