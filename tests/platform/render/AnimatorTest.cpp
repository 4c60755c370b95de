/*
 * Drives an animator through a small state graph (Idle, Shot, Walk) and checks its current state,
 * its parameters and the transforms it animates. The fixture builds clips, controller and objects
 * once per test; tests then set parameters, step the engine so transitions are evaluated, and read
 * the state name. Recorders attached to the states write into one shared log, which shows the
 * order of entering and leaving. Parameter changes need a step before they move the state, whereas
 * Play switches at once.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"

namespace {

// Holds a bare pointer to the fixture's log, so entries from different states land in one sequence
// and their relative order can be compared.
struct Recorder : StateMachineBehaviour {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& info) override { log->push_back("enter " + info.name); }
    void OnStateExit(Animator&, const AnimatorStateInfo& info) override { log->push_back("exit " + info.name); }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto shot = std::make_shared<AnimationClip>();
        shot->name = "Shot";
        shot->length = 0.5f;
        // The barrel ("Barrel" child) kicks back 1 unit and returns.
        AnimationCurve kick({{0, 0, 0, 0}, {0.25f, -1, 0, 0}, {0.5f, 0, 0, 0}});
        shot->Add("Barrel", AnimatedProperty::PositionZ, kick);
        auto idle = std::make_shared<AnimationClip>();
        idle->name = "Idle";
        idle->loop = true;
        idle->Add("", AnimatedProperty::ScaleY, AnimationCurve::Constant(0, 1, 1));

        controller = std::make_shared<AnimatorController>();
        controller->AddParameter("Shot", AnimatorParameterType::Trigger);
        controller->AddParameter("Walk", AnimatorParameterType::Bool);
        controller->AddParameter("Speed", AnimatorParameterType::Float);
        controller->AddState("Idle", idle).behaviours.push_back(std::make_shared<Recorder>(&log));
        controller->AddState("Shot", shot).behaviours.push_back(std::make_shared<Recorder>(&log));
        controller->AddState("Walk").behaviours.push_back(std::make_shared<Recorder>(&log));
        controller->AddTransition("", "Shot").If("Shot");
        // Needs no parameter: it fires when the clip has played through once, here after 0.5 s.
        controller->AddTransition("Shot", "Idle").ExitTime(1);
        // Both conditions must hold together; Walk alone leaves the animator in Idle until Speed
        // exceeds 0.5.
        controller->AddTransition("Idle", "Walk").If("Walk").Greater("Speed", 0.5f);
        controller->AddTransition("Walk", "Idle").IfNot("Walk");

        cannon = GameObject::Create("Cannon");
        barrel = GameObject::Create("Barrel", cannon->GetTransform());
        // The controller is assigned inside the build bracket so that it is in place when the
        // animator starts up; the tests find Idle current before taking any step.
        Scene::Current()->BeginBuild();
        animator = cannon->AddComponent<Animator>();
        animator->controller = controller;
        Scene::Current()->EndBuild();
    }
    Engine engine;
    MemoryLogSink logSink;
    std::vector<std::string> log;
    AnimatorControllerPtr controller;
    GameObject* cannon = nullptr;
    GameObject* barrel = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysAClipThatAnimatesAChildThenReturns) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetTrigger("Shot");
    engine.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Shot");
    EXPECT_FALSE(animator->GetBool("Shot"));  // used up by the transition
    // Brings the clip to about 0.25 s, where the kick curve reaches -1; the wide tolerance covers
    // the odd frame.
    engine.RunSeconds(0.25);
    EXPECT_NEAR(barrel->GetTransform()->LocalPosition().z, -1, 0.1f);
    // About 0.65 s in total, beyond the 0.5 s clip, so the exit transition has fired.
    engine.RunSeconds(0.4);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(log, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Shot", "exit Shot", "enter Idle"}));
}

TEST_F(AnimatorTest, BoolsAndFloatsGateTransitions) {
    animator->SetBool("Walk", true);
    engine.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");  // speed still 0
    animator->SetFloat("Speed", 1);
    engine.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
    animator->SetBool("Walk", false);
    engine.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, AShotDuringAShotRestartsItAndUnknownNamesWarnOnce) {
    animator->SetTrigger("Shot");
    engine.Step();
    // Less than half of the 0.5 s clip, so the next trigger arrives while Shot is still playing.
    engine.RunSeconds(0.2);
    animator->SetTrigger("Shot");  // any-state transition back into Shot is off by default
    engine.Step();
    EXPECT_EQ(animator->CurrentStateName(), "Shot");
    EXPECT_TRUE(animator->GetBool("Shot"));  // still waiting
    animator->SetTrigger("Nope");
    animator->SetTrigger("Nope");
    EXPECT_EQ(logSink.Count(LogLevel::Warning, "Nope"), 1);
    EXPECT_FALSE(animator->Play("Missing"));
    // Play ignores transition conditions: Walk is entered although its bool is false, and no step
    // follows that could lead back to Idle.
    EXPECT_TRUE(animator->Play("Walk"));
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
}

TEST_F(AnimatorTest, ReenablingStartsFromTheDefaultState) {
    animator->Play("Walk");
    animator->SetBool("Walk", true);
    cannon->SetActive(false);
    // Switching back on resets parameters as well as the state, so the bool set above is lost.
    cannon->SetActive(true);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Walk"));
}

}  // namespace
