/*
 * Checks single tweens, sequences of tweens and the easing formulas by stepping a headless engine
 * or by setting the clock directly. A probe tween records each factor it is given instead of
 * moving anything, and writes to the same journal as some listeners, so the order of updates and
 * notifications can be compared. A frame lasts 1/60 s, which is how frame counts turn into seconds
 * throughout. The sequence tests add their tweens, call UpdateDuration, and only then play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tween/Easing.h"
#include "tween/MTween.h"
#include "tween/MTweenAnimation.h"

namespace {

// Records every factor it is given, and the moments its states are entered, in one journal.
class ProbeTween : public MTween {
public:
    // Borrowed and optional: without a journal the probe still collects its factors.
    std::vector<std::string>* journal = nullptr;
    std::vector<float> factors;

protected:
    // to_string writes six decimals and the first four characters are kept, so 1 becomes "t=1.00".
    // This cuts instead of rounding: 0.999 becomes "t=0.99".
    void UpdateInternal(float t) override {
        factors.push_back(t);
        if (journal) journal->push_back("t=" + std::to_string(t).substr(0, 4));
    }
};

class MTweenTest : public ::testing::Test {
protected:
    // Each tween gets an object of its own, so a test can destroy one without touching the others.
    // All of them write to the fixture's journal.
    ProbeTween* MakeTween(float duration, LoopType loop = LoopType::None) {
        ProbeTween* t = GameObject::Create("Tween")->AddComponent<ProbeTween>();
        t->duration = duration;
        t->loopType = loop;
        t->journal = &journal;
        return t;
    }
    MTweenAnimation* MakeSequence() { return GameObject::Create("Sequence")->AddComponent<MTweenAnimation>(); }
    // NAN equals no number, so a comparison fails when the tween was never applied instead of
    // passing on a made-up 0.
    float Last(const ProbeTween* t) const { return t->factors.empty() ? NAN : t->factors.back(); }

    Engine engine;
    MemoryLogSink log;
    std::vector<std::string> journal;
};

TEST_F(MTweenTest, LinearTweenReachesHalfThenEndsOnceWithTheEndStateBetweenTwoFinalFactors) {
    ProbeTween* t = MakeTween(1);
    int ended = 0;
    t->onSetEndState.AddListener([&] {
        ++ended;
        journal.push_back("end");
    });
    t->PlayForwardFromStart();
    // 30 frames are 0.5 s, half of the one-second tween.
    engine.RunFrames(30);
    EXPECT_NEAR(Last(t), 0.5f, 1e-4);
    EXPECT_EQ(t->CurrentState(), MTweenState::PlayedForward);
    // Only the ending matters from here. The 31 frames that follow are one more than the remaining
    // half second, a margin for rounding in the clock.
    journal.clear();
    engine.RunFrames(31);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(t->CurrentState(), MTweenState::EndState);
    EXPECT_FLOAT_EQ(t->CurrentTime(), 1);
    ASSERT_GE(journal.size(), 3u);
    // The step that reaches the end applies factor 1, the listener is told, and the end state then
    // applies factor 1 once more.
    EXPECT_EQ(std::vector<std::string>(journal.end() - 3, journal.end()),
              (std::vector<std::string>{"t=1.00", "end", "t=1.00"}));
    EXPECT_FALSE(t->IsTicking());
    size_t applied = t->factors.size();
    t->PlayForward();  // forward steps are ignored in EndState
    engine.RunFrames(5);
    EXPECT_EQ(t->factors.size(), applied);
    EXPECT_EQ(ended, 1);
}

TEST_F(MTweenTest, BackwardPlayEndsInBeginStateOnce) {
    ProbeTween* t = MakeTween(0.5f);
    int begun = 0;
    t->onSetBeginState.AddListener([&] { ++begun; });
    t->PlayBackwardFromEnd();
    // 15 frames are 0.25 s, half of the way back from 1. The 20 frames after that include 5 spare
    // ones, in which the begin state must not be announced again.
    engine.RunFrames(15);
    EXPECT_NEAR(Last(t), 0.5f, 1e-3);
    engine.RunFrames(20);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(t->CurrentState(), MTweenState::BeginState);
    EXPECT_FLOAT_EQ(Last(t), 0);
}

TEST_F(MTweenTest, LoopNeverEndsAndShowsItsStartInEndStatePingPongMirrors) {
    ProbeTween* loop = MakeTween(0.5f, LoopType::Loop);
    int ended = 0;
    loop->onSetEndState.AddListener([&] { ++ended; });
    loop->PlayForwardFromStart();
    // 100 frames are about 1.67 s, or 3.3 passes of 0.5 s, hence at least three loops counted and
    // still no end.
    engine.RunFrames(100);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(loop->CurrentState(), MTweenState::PlayedForward);
    EXPECT_GE(loop->CurrentLoop(), 3);
    loop->SetEndState();
    // For a Loop tween the end of a pass is the start of the next, so its end state shows factor 0
    // at time 0.
    EXPECT_FLOAT_EQ(Last(loop), 0);
    EXPECT_FLOAT_EQ(loop->CurrentTime(), 0);

    ProbeTween* pingPong = MakeTween(2, LoopType::PingPong);
    // Time 3 of a 2 s tween is 1.5 passes. The second pass runs backward, so the factor is 2 - 1.5
    // = 0.5.
    pingPong->SetTime(3);  // 1.5 d
    EXPECT_FLOAT_EQ(Last(pingPong), 0.5f);
    pingPong->SetEndState();
    EXPECT_FLOAT_EQ(Last(pingPong), 1);
    // Played back to 0, a looping tween enters its begin state.
    ProbeTween* back = MakeTween(1, LoopType::Loop);
    int begun = 0;
    back->onSetBeginState.AddListener([&] { ++begun; });
    // Going back from 2.5 to 1.5 crosses a pass boundary without entering the begin state. Only
    // the step that takes the clock below 0 does.
    back->SetTime(2.5f);
    back->SetTime(1.5f);
    back->SetTime(-0.1f);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(back->CurrentState(), MTweenState::BeginState);
}

TEST_F(MTweenTest, EventsFireInTheirDirectionsWithBothBoundsInclusive) {
    ProbeTween* t = MakeTween(1);
    // "middle" keeps the default flag, which fires in both directions. The other two are limited
    // to one direction each.
    t->tweenEvents.resize(3);
    t->tweenEvents[0].eventName = "start";
    t->tweenEvents[0].time = 0;
    t->tweenEvents[0].executeFlag = static_cast<int>(ExecuteFlag::Forward);
    t->tweenEvents[1].eventName = "middle";
    t->tweenEvents[1].time = 0.5f;
    t->tweenEvents[2].eventName = "back";
    t->tweenEvents[2].time = 0.25f;
    t->tweenEvents[2].executeFlag = static_cast<int>(ExecuteFlag::Backward);
    std::vector<std::string> fired;
    for (TweenEvent& e : t->tweenEvents) e.OnExecute.Subscribe([&](const std::string& name) { fired.push_back(name); });
    int invoked = 0;
    t->tweenEvents[1].currentEvent.AddListener([&] { ++invoked; });

    // Puts the clock at 0, so the step to 0.1 starts exactly on the "start" event and must include
    // it.
    t->SetBeginState();
    t->SetTime(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"start"}));
    t->SetTime(0.5f);
    t->SetTime(0.6f);  // the event exactly at the end of a step fires on that step and the next
    EXPECT_EQ(fired, (std::vector<std::string>{"start", "middle", "middle"}));
    EXPECT_EQ(invoked, 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "Execute Event 1   middle"), 2);
    // The step from 0.6 to 0.2 passes 0.5 and then 0.25, and the events fire in that order.
    // "start" lies outside the step and is forward only.
    t->SetTime(0.2f);  // backward: passes "middle" (both ways) and "back" (backward only)
    EXPECT_EQ(fired, (std::vector<std::string>{"start", "middle", "middle", "middle", "back"}));
    EXPECT_EQ(t->tweenEvents[2].currentLoop, 1);
}

TEST_F(MTweenTest, EventsFireOnlyWhileTheClockPassesTheFirstPass) {
    ProbeTween* t = MakeTween(1, LoopType::Loop);
    t->tweenEvents.resize(1);
    t->tweenEvents[0].time = 0.5f;
    int fired = 0;
    t->tweenEvents[0].OnExecute.Subscribe([&](const std::string&) { ++fired; });
    // Every step passes the middle of some pass (0.5, 1.5, 2.5), but events are compared with the
    // running clock, which is not wrapped back into the first pass, so only the first step fires.
    t->SetTime(0.7f);
    t->SetTime(1.7f);
    t->SetTime(2.7f);
    EXPECT_EQ(fired, 1);
}

TEST_F(MTweenTest, ZeroDurationIsAnInstantTweenNotADivisionByZero) {
    ProbeTween* t = MakeTween(0);
    int ended = 0, begun = 0;
    t->onSetEndState.AddListener([&] { ++ended; });
    t->onSetBeginState.AddListener([&] { ++begun; });
    t->PlayForward();
    // One frame is enough to complete the tween in either direction, with factor 1 forward and 0
    // backward.
    engine.RunFrames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(Last(t), 1);
    t->PlayBackward();
    engine.RunFrames(1);
    EXPECT_EQ(begun, 1);
    EXPECT_FLOAT_EQ(Last(t), 0);
    // Dividing a time of 0 by a duration of 0 would give NaN, which would then reach whatever the
    // tween animates.
    for (float f : t->factors) EXPECT_FALSE(std::isnan(f));
}

TEST_F(MTweenTest, FactorFollowsTheEasingMethod) {
    ProbeTween* t = MakeTween(1);
    struct Case {
        EasingMethod method;
        EasingType type;
        float relative, factor;
    };
    // EaseOut Cubic at 0.5 is 1 - 0.5³ = 0.875, and Step inside EaseInOut stays 0 below the
    // halfway point. A method outside the enum, like Curve without a curve, hands the input back.
    const Case cases[] = {
        {EasingMethod::None, EasingType::Quadratic, 1.25f, 1.25f},  // unchanged, not clamped
        {EasingMethod::EaseIn, EasingType::Quadratic, 0.5f, 0.25f},
        {EasingMethod::EaseOut, EasingType::Cubic, 0.5f, 0.875f},
        {EasingMethod::EaseInOut, EasingType::Step, 0.49f, 0.0f},
        {static_cast<EasingMethod>(9), EasingType::Cubic, 0.3f, 0.3f},
        {EasingMethod::Curve, EasingType::Step, 0.3f, 0.3f},  // no curve set
    };
    for (const Case& c : cases) {
        t->easingMethod = c.method;
        t->easingType = c.type;
        EXPECT_NEAR(t->GetTweenFactor(c.relative), c.factor, 1e-6) << static_cast<int>(c.method);
    }
    t->easingMethod = EasingMethod::Curve;
    // The line rises from 0 to 2, so the input 1.5 is limited to 1 and gives 2.
    t->currentCurve = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_FLOAT_EQ(t->GetTweenFactor(1.5f), 2);  // clamped to 0..1 first
}

TEST(Easing, FormulasTable) {
    struct Case {
        int kind;  // 0 in, 1 out, 2 in-out
        EasingType type;
        double s;
        float expected;
    };
    // In-out eases each half separately: Quadratic at 0.25 is half of 0.5², or 0.125, and Cubic at
    // 0.75 is 0.5 + 0.875 / 2 = 0.9375. Ease-out mirrors ease-in: Quintic at 0.5 is 1 - 0.5⁵ =
    // 0.96875.
    const Case cases[] = {
        {2, EasingType::Quadratic, 0.5, 0.5f},    {2, EasingType::Quadratic, 0.25, 0.125f},
        {2, EasingType::Quadratic, 0.75, 0.875f}, {1, EasingType::Cubic, 0.5, 0.875f},
        {1, EasingType::Quadratic, 0.5, 0.75f},   {0, EasingType::Quartic, 0.5, 0.0625f},
        {1, EasingType::Quintic, 0.5, 0.96875f},  {2, EasingType::Cubic, 0.75, 0.9375f},
        {0, EasingType::Sine, 0.5, 0.29289322f},  {1, EasingType::Sine, 0.5, 0.70710678f},
        {2, EasingType::Sine, 0.25, 0.14644661f}, {0, EasingType::Step, 0.5, 1.0f},
        {1, EasingType::Linear, 0.3, 0.3f},       {2, EasingType::Quartic, 1.0, 1.0f},
    };
    for (const Case& c : cases) {
        float v = c.kind == 0   ? Easing::EaseIn(c.s, c.type)
                  : c.kind == 1 ? Easing::EaseOut(c.s, c.type)
                                : Easing::EaseInOut(c.s, c.type);
        EXPECT_NEAR(v, c.expected, 1e-6) << c.kind << " " << static_cast<int>(c.type) << " " << c.s;
    }
    // The second argument weighs the easing: 1 is pure ease-in, 0.5² = 0.25. A negative value
    // leans toward ease-out, so -0.5 lies halfway between linear 0.5 and ease-out 0.75, which is
    // 0.625.
    EXPECT_FLOAT_EQ(Easing::Ease(0.5, 1, EasingType::Quadratic), 0.25f);
    EXPECT_FLOAT_EQ(Easing::Ease(0.5, -0.5f, EasingType::Quadratic), 0.625f);
    // The first type shapes the first half and the second type the other half. 0.75 is the middle
    // of the second half, so the result is 0.5 + 0.75 / 2 = 0.875.
    EXPECT_FLOAT_EQ(Easing::EaseInOut(0.75, EasingType::Linear, EasingType::Quadratic), 0.875f);
    EXPECT_FLOAT_EQ(Easing::MathHelper::Lerp(2, 4, 0.25f), 2.5f);
}

TEST(Easing, UnknownTypeWarnsOnceAndEasesLinearly) {
    Engine engine;  // a new run: the warning may come again
    MemoryLogSink log;
    EXPECT_FLOAT_EQ(Easing::EaseIn(0.3, static_cast<EasingType>(42)), 0.3f);
    EXPECT_FLOAT_EQ(Easing::EaseInOut(0.6, static_cast<EasingType>(-1)), 0.6f);
    // Two different unknown values were used, yet they share a single warning.
    EXPECT_EQ(log.Count(LogLevel::Warning, "not implemented"), 1);
}

// ---- Sequences ------------------------------------------------------------------------------

TEST_F(MTweenTest, SequenceDurationAndEntryTimesFollowTheDelays) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* a = MakeTween(0.5f);
    ProbeTween* b = MakeTween(0.5f);
    s->AddTween(a, 0);
    s->AddTween(b, 0.25f);
    s->UpdateDuration();
    // The second tween starts at 0.25 s and lasts 0.5 s, so the sequence ends at 0.75 s. Delays
    // count from the start of the sequence, not from the end of the previous tween.
    EXPECT_FLOAT_EQ(s->duration, 0.75f);
    EXPECT_FLOAT_EQ(s->tweensInfos[1]->animationDuration, 0.75f);
    s->SetBeginState();
    // At 0.5 s the first tween has just finished, and the second is 0.5 - 0.25 = 0.25 s into its
    // own time.
    s->SetTime(0.5f);
    EXPECT_EQ(a->CurrentState(), MTweenState::EndState);
    EXPECT_FLOAT_EQ(b->CurrentTime(), 0.25f);
    EXPECT_FLOAT_EQ(s->CurrentTime(), 0.5f);
}

TEST_F(MTweenTest, SequenceClockStartsAtATenthOfASecond) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* a = MakeTween(1);
    s->AddTween(a);
    s->UpdateDuration();
    EXPECT_FLOAT_EQ(s->GlobalTime(), 0.1f);
    s->PlayForward();
    engine.RunFrames(1);
    // The first frame adds 1/60 s to the initial 0.1 s, and a tween without a delay receives that
    // sum.
    EXPECT_NEAR(a->CurrentTime(), 0.1f + 1.0f / 60, 1e-5);

    // Played backward first, it runs back to 0 and enters its begin state.
    MTweenAnimation* back = MakeSequence();
    back->AddTween(MakeTween(1));
    back->UpdateDuration();
    int begun = 0;
    back->onSetBeginState.AddListener([&] { ++begun; });
    back->PlayBackward();
    // Seven frames are about 0.117 s, just enough to run the initial 0.1 s down to 0.
    engine.RunFrames(7);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(back->CurrentState(), MTweenState::BeginState);
}

TEST_F(MTweenTest, SequenceStatesNotifyInOrderAndRepeatsAreIgnored) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* a = MakeTween(0.3f);
    ProbeTween* b = MakeTween(0.2f);
    s->AddTween(a, 0);
    s->AddTween(b, 0.4f);
    s->UpdateDuration();
    std::vector<std::string> order;
    s->onSetBeginState.AddListener([&] { order.push_back("begin"); });
    s->onSetEndState.AddListener([&] { order.push_back("end"); });
    s->SetBeginState();
    s->SetEndState();
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FLOAT_EQ(Last(a), 1);
    EXPECT_FLOAT_EQ(Last(b), 1);
    // Again: only the tick is cancelled; playing forward in EndState changes nothing.
    s->PlayBackward();
    // PlayBackward has started the tick again, so this call does have something to cancel although
    // the state is already EndState.
    s->SetEndState();
    EXPECT_FALSE(s->IsTicking());
    size_t applied = a->factors.size();
    s->PlayForward();
    engine.RunFrames(3);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(a->factors.size(), applied);
    // And from BeginState, playing backward changes nothing either.
    s->SetBeginState();
    s->PlayBackward();
    engine.RunFrames(3);
    // The last "begin" comes from SetBeginState. The backward play after it adds nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "end", "begin"}));
}

TEST_F(MTweenTest, SequencePlayedForwardEndsOnceAndBackwardBeginsOnce) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* a = MakeTween(0.25f);
    s->AddTween(a, 0.25f);
    s->UpdateDuration();
    int ended = 0, begun = 0;
    s->onSetEndState.AddListener([&] { ++ended; });
    s->onSetBeginState.AddListener([&] { ++begun; });
    s->PlayForwardFromStart();
    // Playing from the start enters the begin state first, before any frame runs, so the later
    // backward run brings the count to 2.
    EXPECT_EQ(begun, 1);
    // The delay and the tween take 0.25 s each, 30 frames in all, which leaves 10 spare frames in
    // which a second notification would show.
    engine.RunFrames(40);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(s->CurrentState(), MTweenState::EndState);
    s->PlayBackward();
    engine.RunFrames(40);
    EXPECT_EQ(begun, 2);
    EXPECT_EQ(a->CurrentState(), MTweenState::BeginState);
    EXPECT_FLOAT_EQ(Last(a), 0);
}

TEST_F(MTweenTest, InfinityTimeKeepsTheSequenceRunningPastItsDuration) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* once = MakeTween(0.2f);
    ProbeTween* loop = MakeTween(0.2f, LoopType::Loop);
    s->AddTween(once);
    s->AddTween(loop);
    s->UpdateDuration();
    s->useInfinityTime = true;
    int ended = 0;
    s->onSetEndState.AddListener([&] { ++ended; });
    s->PlayForwardFromStart();
    // One second is five times the 0.2 s length. The plain tween rests in its end state while the
    // looping one goes on counting passes.
    engine.RunFrames(60);
    EXPECT_EQ(ended, 0);
    EXPECT_GT(s->GlobalTime(), 0.9f);
    EXPECT_EQ(once->CurrentState(), MTweenState::EndState);
    EXPECT_GE(loop->CurrentLoop(), 4);
}

TEST_F(MTweenTest, EmptySlotsAndEntriesWithoutTweensAreSkipped) {
    MTweenAnimation* s = MakeSequence();
    ProbeTween* a = MakeTween(0.2f);
    // An empty slot and an entry without a tween are two different gaps, and both must be passed
    // over when the duration is computed and on each change of state.
    s->tweensInfos.emplace_back(std::nullopt);
    s->tweensInfos.emplace_back(TweenInfo{});  // no tween
    s->AddTween(a);
    s->UpdateDuration();
    EXPECT_FLOAT_EQ(s->duration, 0.2f);
    s->SetBeginState();
    s->SetEndState();
    s->SetBeginState();
    // The slots are walked again on each of the state changes above, but the warning is given
    // once.
    EXPECT_EQ(log.Count(LogLevel::Warning, "empty slot"), 1);
    EXPECT_FLOAT_EQ(Last(a), 0);
}

TEST_F(MTweenTest, DestroyedComponentsStopTickingAndDropTheirListeners) {
    ProbeTween* t = MakeTween(1);
    int ended = 0;
    t->onSetEndState.AddListener([&] { ++ended; });
    t->PlayForward();
    engine.RunFrames(2);
    Destroy(t->GetGameObject());
    // The tween lasts 60 frames, so it would have ended well within this time had it kept ticking.
    engine.RunFrames(120);
    EXPECT_EQ(ended, 0);

    // A sequence whose tween was destroyed plays on without it.
    MTweenAnimation* s = MakeSequence();
    ProbeTween* gone = MakeTween(0.1f);
    s->AddTween(gone);
    s->UpdateDuration();
    Destroy(gone->GetGameObject());
    // Lets the destruction take effect before the sequence plays with an entry whose tween is
    // gone.
    engine.RunFrames(1);
    int sequenceEnded = 0;
    s->onSetEndState.AddListener([&] { ++sequenceEnded; });
    s->PlayForward();
    engine.RunFrames(5);
    EXPECT_EQ(sequenceEnded, 1);
}

TEST_F(MTweenTest, PlayOnAwakeStartsAtCreation) {
    GameObject* go = GameObject::Create("Auto");
    // While the build is open, the fields can be set before the component wakes. playOnAwake and
    // duration must both be in place by EndBuild, since no play call follows.
    Scene::Current()->BeginBuild();
    ProbeTween* t = go->AddComponent<ProbeTween>();
    t->playOnAwake = true;
    t->duration = 0.5f;
    Scene::Current()->EndBuild();
    // 40 frames are about 0.67 s, longer than the 0.5 s tween.
    engine.RunFrames(40);
    EXPECT_EQ(t->CurrentState(), MTweenState::EndState);
}

}  // namespace
