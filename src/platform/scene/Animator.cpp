/*
 * Poses objects from keyed curves and runs a state machine that decides which clip does the
 * posing. LateUpdate feeds frame time to Advance, which moves the state's clock, looks for a
 * transition, and then either goes through Exit and Enter or samples the current clip. The
 * controller is shared data: Rebind copies its parameter defaults into values_, which the setters
 * write and Holds reads. Assigning a new controller takes effect at the next setter, Play or
 * Advance, when SyncController sees that bound_ differs.
 */
#include "platform/scene/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

// ---- Clip --------------------------------------------------------------------------------

AnimationClip& AnimationClip::Add(const std::string& path, AnimatedProperty property, AnimationCurve curve) {
    // Keep the bindings of one path next to each other, because Sample groups only neighbours.
    bindings.push_back({path, property, std::move(curve)});
    return *this;
}

void AnimationClip::Sample(Transform* root, float time) const {
    if (!root) return;
    // The floor keeps the wrap range above zero for a clip of length 0. With length 2, time 5
    // becomes 1 when looping and 2 when clamped.
    float len = std::max(1e-4f, length);
    float t = loop ? Mathf::Repeat(time, len) : Mathf::Clamp(time, 0.0f, len);
    // Bindings of one object come together in authored clips; gather per object so a rotation
    // is set once from its three angles.
    for (size_t i = 0; i < bindings.size();) {
        const std::string& path = bindings[i].path;
        Transform* target = path.empty() ? root : root->Find(path);
        // Starting from the present values lets axes without a curve keep what they have: a clip
        // that keys only PositionY leaves x and z alone.
        Vector3 pos = target ? target->LocalPosition() : Vector3(0);
        Vector3 euler = target ? target->LocalEulerAngles() : Vector3(0);
        Vector3 scale = target ? target->LocalScale() : Vector3(1);
        bool movesPos = false, movesRot = false, movesScale = false;
        size_t j = i;
        for (; j < bindings.size() && bindings[j].path == path; ++j) {
            float v = bindings[j].curve.Evaluate(t);
            // Relies on the declaration order of AnimatedProperty: 0..2 position, 3..5 rotation,
            // 6..8 scale. RotationY is 4, so it lands in euler[1]. Reordering the enum would send
            // curves to the wrong axis.
            int p = static_cast<int>(bindings[j].property);
            if (p <= 2) {
                pos[p] = v;
                movesPos = true;
            } else if (p <= 5) {
                euler[p - 3] = v;
                movesRot = true;
            } else {
                scale[p - 6] = v;
                movesScale = true;
            }
        }
        if (target) {
            if (movesPos) target->SetLocalPosition(pos);
            if (movesRot) target->SetLocalEulerAngles(euler);
            if (movesScale) target->SetLocalScale(scale);
        }
        // The first binding matches its own path, so j is at least i + 1 and the loop moves on.
        i = j;
    }
}

// ---- Controller --------------------------------------------------------------------------

AnimatorTransition& AnimatorTransition::If(const std::string& p) {
    conditions.push_back({AnimatorConditionMode::If, p, 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::IfNot(const std::string& p) {
    conditions.push_back({AnimatorConditionMode::IfNot, p, 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::Greater(const std::string& p, float t) {
    conditions.push_back({AnimatorConditionMode::Greater, p, t});
    return *this;
}
AnimatorTransition& AnimatorTransition::Less(const std::string& p, float t) {
    conditions.push_back({AnimatorConditionMode::Less, p, t});
    return *this;
}
AnimatorTransition& AnimatorTransition::Equals(const std::string& p, float t) {
    conditions.push_back({AnimatorConditionMode::Equals, p, t});
    return *this;
}
AnimatorTransition& AnimatorTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
}

// The reference points into a vector, so finish with it before adding another parameter, which may
// move the elements. AddState and AddTransition follow the same rule.
AnimatorParameter& AnimatorController::AddParameter(const std::string& n, AnimatorParameterType type) {
    parameters.push_back({n, type});
    return parameters.back();
}

AnimatorState& AnimatorController::AddState(const std::string& n, AnimationClipPtr clip) {
    AnimatorState state;
    state.name = n;
    state.clip = std::move(clip);
    states.push_back(std::move(state));
    if (defaultState.empty()) defaultState = n;
    return states.back();
}

// The order of adding is the priority, since Advance takes the first transition that fits.
AnimatorTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    transitions.push_back(std::move(t));
    return transitions.back();
}

// With duplicate names the state added first wins.
const AnimatorState* AnimatorController::FindState(const std::string& n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

AnimatorState* AnimatorController::FindState(const std::string& n) {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// ---- Animator ----------------------------------------------------------------------------

void Animator::Awake() { SyncController(); }

void Animator::OnEnable() {
    // Enabled again (an object taken from a pool): a fresh start from the default state.
    if (disabledOnce_ && controller) Rebind();
}

// The flag is never cleared, so every enabling after the first disabling rebinds, while the very
// first one leaves the state alone.
void Animator::OnDisable() { disabledOnce_ = true; }

// Compares pointers only. A parameter added to a controller that is already bound stays unknown
// here until Rebind runs.
void Animator::SyncController() {
    if (bound_ == controller) return;
    bound_ = controller;
    Rebind();
}

void Animator::Rebind() {
    // Set before Enter runs callbacks, so that a setter called from one finds the controllers
    // equal and does not rebind again.
    bound_ = controller;
    values_.clear();
    // The old state is dropped without its exit callbacks.
    hasState_ = false;
    current_ = AnimatorStateInfo();
    if (!controller) return;
    for (const auto& p : controller->parameters) {
        Value v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.emplace_back(p.name, v);
    }
    if (const AnimatorState* s = controller->FindState(controller->defaultState)) Enter(*s, 0);
}

Animator::Value* Animator::Find(const std::string& n, const char* op) {
    // Syncing first makes a value set right after assigning a controller land in the new set,
    // instead of being overwritten by defaults at the next Advance.
    SyncController();
    for (auto& [key, value] : values_)
        if (key == n) return &value;
    // One warning per name, whichever setter asked; Rebind does not reset the list.
    if (std::find(warned_.begin(), warned_.end(), n) == warned_.end()) {
        warned_.push_back(n);
        Log::Warning(std::string("Animator on ") + Name() + ": " + op + " of parameter '" + n +
                     "' that does not exist");
    }
    return nullptr;
}

// Cannot sync because it is const, so after a controller swap the getters still see the old values
// until something syncs.
const Animator::Value* Animator::Find(const std::string& n) const {
    for (const auto& [key, value] : values_)
        if (key == n) return &value;
    return nullptr;
}

bool Animator::HasParameter(const std::string& n) const { return Find(n) != nullptr; }

void Animator::SetTrigger(const std::string& n) {
    // Stays set until a transition uses it, ResetTrigger clears it or Rebind restores the default.
    if (Value* v = Find(n, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
    if (Value* v = Find(n, "ResetTrigger")) v->b = false;
}
void Animator::SetBool(const std::string& n, bool value) {
    if (Value* v = Find(n, "SetBool")) v->b = value;
}
bool Animator::GetBool(const std::string& n) const {
    const Value* v = Find(n);
    return v && v->b;
}
void Animator::SetFloat(const std::string& n, float value) {
    if (Value* v = Find(n, "SetFloat")) v->f = value;
}
float Animator::GetFloat(const std::string& n) const {
    const Value* v = Find(n);
    return v ? v->f : 0;
}
void Animator::SetInteger(const std::string& n, int value) {
    if (Value* v = Find(n, "SetInteger")) v->i = value;
}
int Animator::GetInteger(const std::string& n) const {
    const Value* v = Find(n);
    return v ? v->i : 0;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    const Value* v = Find(c.parameter);
    // An unknown parameter fails every mode, IfNot and NotEqual included.
    if (!v) return false;
    // Ints are compared as floats, so a single threshold field serves both types.
    float x = v->type == AnimatorParameterType::Int ? static_cast<float>(v->i) : v->f;
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return v->b;
        case AnimatorConditionMode::IfNot:
            return !v->b;
        case AnimatorConditionMode::Greater:
            return x > c.threshold;
        case AnimatorConditionMode::Less:
            return x < c.threshold;
        case AnimatorConditionMode::Equals:
            return x == c.threshold;
        case AnimatorConditionMode::NotEqual:
            return x != c.threshold;
    }
    return false;
}

void Animator::Exit() {
    if (!hasState_ || !controller) return;
    // A copy, because a callback may call Play and overwrite current_ while the others still need
    // the name being left.
    AnimatorStateInfo info = current_;
    hasState_ = false;
    if (const AnimatorState* s = controller->FindState(info.name))
        for (const auto& b : s->behaviours)
            if (b) b->OnStateExit(*this, info);
    for (size_t i = 0; i < onStateExit.size(); ++i) onStateExit[i](*this, info.name);
}

void Animator::Enter(const AnimatorState& state, float normalizedTime) {
    // A state without a clip counts one second as a full cycle, though its reported length is 0.
    // For a 2 second clip, normalizedTime 0.25 starts at 0.5 seconds.
    float length = state.clip ? std::max(1e-4f, state.clip->length) : 1.0f;
    current_.name = state.name;
    current_.length = state.clip ? state.clip->length : 0;
    current_.normalizedTime = normalizedTime;
    stateTime_ = normalizedTime * length;
    hasState_ = true;
    // Sampled before the callbacks, so they already see the new state's pose.
    if (state.clip) state.clip->Sample(GetTransform(), stateTime_);
    AnimatorStateInfo info = current_;
    for (const auto& b : state.behaviours)
        if (b) b->OnStateEnter(*this, info);
    for (size_t i = 0; i < onStateEnter.size(); ++i) onStateEnter[i](*this, info.name);
}

// Playing the current state restarts it, with exit and enter callbacks.
bool Animator::Play(const std::string& stateName, float normalizedTime) {
    SyncController();
    const AnimatorState* s = controller ? controller->FindState(stateName) : nullptr;
    if (!s) {
        Log::Warning("Animator on " + Name() + ": no state '" + stateName + "' to play");
        return false;
    }
    // s points into this controller's states, so the extra reference must last until Enter
    // returns.
    AnimatorControllerPtr keep = controller;  // behaviours may swap the controller
    Exit();
    Enter(*s, normalizedTime);
    return true;
}

void Animator::LateUpdate() {
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void Animator::Advance(float seconds) {
    SyncController();
    if (!controller) return;
    if (!hasState_) {
        const AnimatorState* s = controller->FindState(controller->defaultState);
        if (!s) return;
        Enter(*s, 0);
    }
    const AnimatorState* state = controller->FindState(current_.name);
    if (!state) return;
    float length = state->clip ? std::max(1e-4f, state->clip->length) : 1.0f;
    // Not wrapped here, so normalizedTime keeps growing past 1. A step of 0.5 s at animator speed
    // 2 and state speed 1 adds 1 s, half a cycle of a 2 second clip.
    stateTime_ += seconds * speed * state->speed;
    current_.normalizedTime = stateTime_ / length;

    // The first transition whose conditions hold: from this state first, then from any state.
    const AnimatorTransition* taken = nullptr;
    // Pass 0 looks at transitions leaving the current state, pass 1 at those with an empty `from`,
    // so a specific one beats an any-state one even if added later.
    for (int pass = 0; pass < 2 && !taken; ++pass) {
        for (const auto& t : controller->transitions) {
            bool any = t.from.empty();
            if (pass == 0 ? (any || t.from != current_.name) : !any) continue;
            if (any && t.to == current_.name && !t.canTransitionToSelf) continue;
            // Exit time is a gate on top of the conditions, not a substitute: ExitTime(1) with a
            // condition waits for the cycle to finish and for the condition to hold.
            if (t.hasExitTime && current_.normalizedTime < t.exitTime) continue;
            if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
            bool ok = true;
            for (const auto& c : t.conditions)
                if (!Holds(c)) ok = false;
            if (ok) {
                taken = &t;
                break;
            }
        }
    }
    if (taken) {
        // Triggers are used up by the transition that reads them.
        for (const auto& c : taken->conditions)
            for (auto& [key, value] : values_)
                if (key == c.parameter && value.type == AnimatorParameterType::Trigger) value.b = false;
        // If `to` names no state, the current one carries on and is sampled below.
        const AnimatorState* next = controller->FindState(taken->to);
        if (next) {
            // next points into the controller, which a callback might replace during Exit.
            AnimatorControllerPtr keep = controller;
            Exit();
            Enter(*next, 0);
            // Enter has already sampled the new clip at time 0; time left over from this step is
            // not carried across, and OnStateUpdate waits for the next Advance.
            return;
        }
    }
    if (state->clip) state->clip->Sample(GetTransform(), stateTime_);
    AnimatorStateInfo info = current_;
    for (const auto& b : state->behaviours)
        if (b) b->OnStateUpdate(*this, info);
}
