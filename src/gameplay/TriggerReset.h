#pragma once
// Animation-state behaviour: resets a trigger ("Collision" unless named) when its state is entered.
#include <string>

#include "platform/scene/Animator.h"

class TriggerReset : public StateMachineBehaviour {
public:
    // Parameter ids: the animator names its parameters.
    static const std::string& Collision() {
        static const std::string id = "Collision";
        return id;
    }
    static const std::string& IdleValue() {
        static const std::string id = "IdleValue";
        return id;
    }

    std::string triggerName;

    const std::string& TriggerHash() {
        if (!hashed_) {
            triggerHash = triggerName;
            hashed_ = true;
        }
        return triggerHash;
    }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override {
        animator.ResetTrigger(triggerName.empty() ? Collision() : TriggerHash());
    }

private:
    std::string triggerHash;
    bool hashed_ = false;
};
