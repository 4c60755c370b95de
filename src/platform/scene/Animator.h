#pragma once
// Animation: clips that key the local position, rotation (Euler degrees) and scale of an object
// and its children, and an animation controller (states, parameters, transitions) that an
// Animator component plays. Parameters are set by name (triggers, bools, floats, ints); state
// behaviours hear when a state is entered and left.
//
//   auto controller = std::make_shared<AnimatorController>();
//   controller->AddParameter("Shot", AnimatorParameterType::Trigger);
//   controller->AddState("Idle", idleClip);
//   controller->AddState("Shot", shotClip);
//   controller->AddTransition("Idle", "Shot").If("Shot");
//   controller->AddTransition("Shot", "Idle").ExitTime(1);
//   animator->controller = controller;
//   animator->SetTrigger("Shot");
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/scene/Component.h"

class Animator;
class Transform;

enum class AnimatedProperty {
    PositionX,
    PositionY,
    PositionZ,  // local position
    RotationX,
    RotationY,
    RotationZ,  // local Euler angles, degrees
    ScaleX,
    ScaleY,
    ScaleZ,  // local scale
};

struct AnimationBinding {
    std::string path;  // child path from the animated object ("" = the object itself)
    AnimatedProperty property = AnimatedProperty::PositionX;
    AnimationCurve curve;
};

class AnimationClip {
public:
    std::string name;
    float length = 1;  // seconds; Sample clamps or wraps the time to it
    bool loop = false;
    std::vector<AnimationBinding> bindings;

    AnimationClip& Add(const std::string& path, AnimatedProperty property, AnimationCurve curve);
    // Writes every bound property at `time` seconds onto `root` and its children. Missing
    // children are skipped.
    void Sample(Transform* root, float time) const;
};
using AnimationClipPtr = std::shared_ptr<AnimationClip>;

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // cycles played: 0..1 in the first, more when it loops
    float length = 0;
};

// Hears a state being entered and left (attach to AnimatorState::behaviours).
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};
using StateMachineBehaviourPtr = std::shared_ptr<StateMachineBehaviour>;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // "" = from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of `from` after which it may fire
    bool canTransitionToSelf = false;  // for any-state transitions

    AnimatorTransition& If(const std::string& parameter);     // trigger set or bool true
    AnimatorTransition& IfNot(const std::string& parameter);  // bool false
    AnimatorTransition& Greater(const std::string& parameter, float threshold);
    AnimatorTransition& Less(const std::string& parameter, float threshold);
    AnimatorTransition& Equals(const std::string& parameter, float threshold);
    AnimatorTransition& ExitTime(float normalized);
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // may be empty: a state that only waits
    float speed = 1;
    std::vector<StateMachineBehaviourPtr> behaviours;
};

class AnimatorController {
public:
    std::string name;
    std::string defaultState;  // the first state added unless set
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    AnimatorParameter& AddParameter(const std::string& name, AnimatorParameterType type);
    AnimatorState& AddState(const std::string& name, AnimationClipPtr clip = nullptr);
    AnimatorTransition& AddTransition(const std::string& from, const std::string& to);
    const AnimatorState* FindState(const std::string& name) const;
    AnimatorState* FindState(const std::string& name);
};
using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Plays a controller on its object. Updates each frame after the scripts' Update (frame time,
// scaled unless told otherwise); Advance(seconds) steps it by hand.
class Animator : public Component {
public:
    bool IsEngineComponent() const override { return true; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    AnimatorControllerPtr controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Parameters. Unknown names log one warning each and change nothing.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // Jumps to a state at once (exit and enter behaviours run). False for an unknown state.
    bool Play(const std::string& state, float normalizedTime = 0);
    const std::string& CurrentStateName() const { return current_.name; }
    bool IsInState(const std::string& state) const { return current_.name == state; }
    AnimatorStateInfo GetCurrentStateInfo() const { return current_; }

    // Plain callbacks besides the behaviours: (animator, state name).
    std::vector<std::function<void(Animator&, const std::string&)>> onStateEnter;
    std::vector<std::function<void(Animator&, const std::string&)>> onStateExit;

    // Advances the current state by `seconds`, takes at most one transition, samples the clip.
    void Advance(float seconds);
    // Puts parameters back to their defaults and re-enters the default state.
    void Rebind();

private:
    struct Value {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    Value* Find(const std::string& name, const char* op);
    const Value* Find(const std::string& name) const;
    bool Holds(const AnimatorCondition& c) const;
    void Enter(const AnimatorState& state, float normalizedTime);
    void Exit();
    void SyncController();

    AnimatorControllerPtr bound_;
    std::vector<std::pair<std::string, Value>> values_;
    std::vector<std::string> warned_;
    AnimatorStateInfo current_;
    float stateTime_ = 0;
    bool hasState_ = false;
    bool disabledOnce_ = false;
};
