#pragma once
// Animation-state behaviour on a death state: raises OnDeathAnimationComplete when the state is left.
#include "platform/core/Event.h"
#include "platform/scene/Animator.h"

class DeathTrigger : public StateMachineBehaviour {
public:
    static inline Event<Animator*> OnDeathAnimationComplete;

    void OnStateExit(Animator& animator, const AnimatorStateInfo&) override {
        OnDeathAnimationComplete.Raise(&animator);
    }
};
