#pragma once
// Animation-state behaviour: resets a trigger ("Collision" unless named) when its state is entered.
#include <string>

#include "platform/render/Animator.h"

class TriggerReset : public StateMachineBehaviour {
public:
    static int Collision() {
        static const int id = Animator::StringToHash("Collision");
        return id;
    }
    static int IdleValue() {
        static const int id = Animator::StringToHash("IdleValue");
        return id;
    }

    std::string triggerName;

    int TriggerHash() {
        if (triggerHash == 0) triggerHash = Animator::StringToHash(triggerName);
        return triggerHash;
    }

    void OnStateEnter(Animator* animator) override {
        if (!animator) return;
        animator->ResetTrigger(triggerName.empty() ? Collision() : TriggerHash());
    }

private:
    int triggerHash = 0;
};
