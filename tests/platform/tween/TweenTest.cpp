/*
 * Runs tweens and sequences against a real engine, stepping it in fixed frames and checking
 * transforms, callbacks and handle state after each step. A test creates tweens through Tweens,
 * lets Frames advance time (30 frames are half a second), then compares the target with the value
 * worked out for that moment. Where a tween has to be finished, the frame count runs past its
 * nominal end, so accumulated rounding cannot leave it just short. Tweens are reached through
 * static functions, while their handles only refer to them and may outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace {

// Gives each test a new engine, log sink and target object. GameObject::Create needs a live
// engine, which holds here because members are constructed before SetUp runs.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        object = GameObject::Create("Target");
        target = object->GetTransform();
    }
    // Frames of 1/60 s.
    void Frames(int n) { engine.RunFrames(n); }

    // Keep this first: members are destroyed in reverse order, so the engine outlasts the log
    // sink. The two pointers below are plain references that the fixture does not delete.
    Engine engine;
    MemoryLogSink log;
    GameObject* object = nullptr;
    Transform* target = nullptr;
};

TEST_F(TweenTest, LinearMoveReachesHalfwayAndEndsWithOneCompletionThenDies) {
    int completed = 0;
    Tween t = Tweens::Move(target, Vector3(10, 0, 0), 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_TRUE(t.IsPlaying());
    Frames(30);
    EXPECT_NEAR(target->Position().x, 5, 1e-3);
    // 61 frames in total, one more than the 1 s duration.
    Frames(31);
    EXPECT_FLOAT_EQ(target->Position().x, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // Moves the target off the end value, since a tween still writing would pull it back to 10 and
    // the check for 3 would fail.
    target->SetPosition(Vector3(3, 0, 0));
    Frames(5);
    EXPECT_FLOAT_EQ(target->Position().x, 3);  // a dead tween writes nothing
    t.Restart();                               // and its handle does nothing
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndASettingChangesIt) {
    Tweens::MoveX(target, 1, 1);
    Frames(30);
    EXPECT_NEAR(target->Position().x, 0.75f, 1e-3);  // out-quad at 0.5

    // The first tween is only half done; left alive, it would go on writing x beside the second
    // one.
    Tweens::Kill(target);
    Tweens::Settings().defaultEase = Ease::InQuad;
    target->SetPosition(Vector3(0));
    // Unset stands for "use the setting", so this resolves to InQuad: 0.5 squared is 0.25.
    Tweens::MoveX(target, 1, 1).SetEase(Ease::Unset);
    Frames(30);
    EXPECT_NEAR(target->Position().x, 0.25f, 1e-3);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEndsNotAtCreation) {
    target->SetLocalScale(1);
    Tweens::Scale(target, 3, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(10);
    target->SetLocalScale(2);  // changed during the delay: the tween starts from here
    // Frames 10 and 20 add up to the 0.5 s delay, so the tween is just at its start and still
    // shows the scale 2.
    Frames(20);
    EXPECT_NEAR(target->LocalScale().x, 2, 1e-3);
    Frames(15);
    // Halfway from 2 to 3 is 2.5. A start value read at creation would be 1 and give 2 here
    // instead.
    EXPECT_NEAR(target->LocalScale().y, 2.5f, 0.02f);
    Frames(20);
    EXPECT_FLOAT_EQ(target->LocalScale().z, 3);
}

TEST_F(TweenTest, OneAxisMovesAloneAndRelativeAddsToTheStart) {
    target->SetPosition(Vector3(1, 2, 3));
    // Relative turns the end value into an offset: z starts at 3 and ends at 3 - 2 = 1. The y
    // tween is absolute and ends at 7, and x keeps its 1 because neither tween writes it.
    Tweens::MoveZ(target, -2, 0.25f).SetRelative();
    Tweens::LocalMoveY(target, 7, 0.25f);
    Frames(20);
    EXPECT_EQ(target->Position(), Vector3(1, 7, 1));
}

TEST_F(TweenTest, SequenceOrdersAppendJoinInsertIntervalAndCallbacks) {
    std::vector<std::string> events;
    // Records an event with the engine time in rounded hundredths of a second. The first frame is
    // at 1/60 s, or 1.67 hundredths, which is why a callback at position 0 reads "@2".
    auto at = [&](const char* what) {
        events.push_back(std::string(what) + "@" +
                         std::to_string(static_cast<int>(Time::TimeSinceStart() * 100 + 0.5)));
    };
    Sequence s = Tweens::CreateSequence();
    s.AppendCallback([&] { at("begin"); })
        .Append(Tweens::MoveX(target, 1, 0.5f).OnComplete([&] { at("moveX"); }))
        .Join(Tweens::Scale(target, 2, 0.25f).OnComplete([&] { at("scale"); }))
        .AppendInterval(0.25f)
        .AppendCallback([&] { at("afterInterval"); })
        .Insert(0.1f, Tweens::MoveY(target, 1, 0.1f).OnComplete([&] { at("moveY"); }))
        .OnComplete([&] { at("done"); });
    // Append and AppendInterval extend the end: 0.5 + 0.25. Join starts with the tween appended
    // last and Insert uses an absolute position, and both fit inside that length, so they add
    // nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    Frames(60);
    // The list also fixes the order within one frame: at 0.75 s the callback placed at the end of
    // the timeline runs before the sequence's own completion.
    EXPECT_EQ(events,
              (std::vector<std::string>{"begin@2", "moveY@20", "scale@25", "moveX@50", "afterInterval@75", "done@75"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, AppendedTweensStartFromWhereThePreviousOneLeft) {
    target->SetLocalScale(1);
    std::vector<float> samples;
    // The second tween has to start from 1.15, where the first leaves the scale, and not from the
    // 1 that was there when both were created. Each lasts 3 frames, so the peak falls on a sampled
    // frame.
    Sequence pulse = Tweens::CreateSequence();
    pulse.Append(Tweens::Scale(target, 1.15f, 0.05f).SetEase(Ease::Linear))
        .Append(Tweens::Scale(target, 1.0f, 0.05f).SetEase(Ease::Linear))
        .SetAutoKill(false)
        .OnUpdate([&] { samples.push_back(target->LocalScale().x); });
    Frames(10);
    // Without auto-kill, completion leaves the sequence alive but stopped, so its handle can still
    // restart it.
    EXPECT_TRUE(pulse.IsComplete());
    EXPECT_TRUE(pulse.IsActive());
    EXPECT_FALSE(pulse.IsPlaying());
    EXPECT_FLOAT_EQ(target->LocalScale().x, 1.0f);
    float peak = 0;
    for (float v : samples) peak = std::max(peak, v);
    EXPECT_NEAR(peak, 1.15f, 0.03f);

    // A kept sequence: Play does nothing once complete; Restart plays it again.
    pulse.Play();
    Frames(2);
    EXPECT_FLOAT_EQ(target->LocalScale().x, 1.0f);
    pulse.Restart();
    Frames(3);
    // Three frames are 0.05 s, the end of the growing half, where the scale is about 1.15.
    EXPECT_GT(target->LocalScale().x, 1.05f);
    Frames(10);
    EXPECT_TRUE(pulse.IsComplete());
    EXPECT_FLOAT_EQ(target->LocalScale().x, 1.0f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
    struct Case {
        TweenLoopType type;
        int loops;
        int frames;
        float expectX;
        bool complete;
    };
    // One pass lasts 0.5 s or 30 frames, so 45 frames are one and a half passes and 65 lie past
    // the end of two. A loop count of -1 repeats without end and so does not count as complete.
    const Case cases[] = {
        {TweenLoopType::Restart, 2, 45, 0.5f, false},      // second pass, halfway
        {TweenLoopType::Yoyo, 2, 45, 0.5f, false},         // coming back, halfway
        {TweenLoopType::Yoyo, 2, 65, 0.0f, true},          // back at the start
        {TweenLoopType::Restart, 2, 65, 1.0f, true},       // at the end
        {TweenLoopType::Incremental, 3, 75, 2.5f, false},  // third pass, halfway: 2 + 0.5
        {TweenLoopType::Yoyo, -1, 30 * 5, 1.0f, false},    // forever: odd number of passes done
    };
    for (const Case& c : cases) {
        // A new object per case puts the start back at x = 0; reusing one would carry the last
        // case's position into the next.
        Transform* t = GameObject::Create("Looper")->GetTransform();
        Tween tw = Tweens::MoveX(t, 1, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetAutoKill(false);
        Frames(c.frames);
        EXPECT_NEAR(t->Position().x, c.expectX, 1e-3) << static_cast<int>(c.type) << " loops " << c.loops;
        EXPECT_EQ(tw.IsComplete(), c.complete);
        // Auto-kill is off and one case loops forever, so these tweens would otherwise keep
        // running through the later cases.
        tw.Kill();
    }
}

TEST_F(TweenTest, SequenceLoopsReplayItsTimelineAndItsCallbacks) {
    int calls = 0;
    Sequence s = Tweens::CreateSequence();
    s.AppendCallback([&] { ++calls; })
        .Append(Tweens::MoveX(target, 1, 0.25f).SetEase(Ease::Linear))
        .SetLoops(3, TweenLoopType::Restart);
    Frames(20);  // 0.333: second pass
    // A pass lasts 15 frames, so frame 20 is in the second one and the callback at position 0 has
    // run once for each pass begun.
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(target->Position().x, (20.0f / 60 - 0.25f) / 0.25f, 1e-3);
    Frames(40);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FLOAT_EQ(target->Position().x, 1);

    Transform* other = GameObject::Create("Yoyo")->GetTransform();
    Sequence y = Tweens::CreateSequence();
    y.Append(Tweens::MoveX(other, 1, 0.25f).SetEase(Ease::Linear)).SetLoops(2, TweenLoopType::Yoyo);
    // 24 frames are 0.4 s: 0.25 out and 0.15 back, which leaves x at 1 - 0.6 = 0.4.
    Frames(24);  // 0.4: 0.15 into the way back
    EXPECT_NEAR(other->Position().x, 1 - 0.15f / 0.25f, 1e-3);
    Frames(10);
    EXPECT_FLOAT_EQ(other->Position().x, 0);
}

TEST_F(TweenTest, RewindIncludesTheDelayAndCompleteJumpsToTheEnd) {
    int completed = 0;
    Tween t = Tweens::MoveX(target, 4, 1).SetDelay(0.5f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
        ++completed;
    });
    Frames(60);  // 0.5 s of delay, then 0.5 s of the tween
    EXPECT_NEAR(target->Position().x, 2, 1e-3);
    // Rewind restores the start value and pauses; nothing moves again until Play.
    t.Rewind();
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    // The delay lasts 30 frames. After 29 the target has to be still at 0, the next frame uses the
    // delay up, and the 15 after that cover a quarter of the way to 4.
    Frames(29);  // the delay runs again
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    Frames(1);
    Frames(15);
    EXPECT_NEAR(target->Position().x, 1, 1e-3);
    t.Complete();
    EXPECT_FLOAT_EQ(target->Position().x, 4);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(t.IsComplete());
    // False skips the delay on the way back. If it ran again, x would still be 0 after 15 frames
    // and not 1.
    t.Rewind(false);
    t.Play();
    Frames(15);  // without the delay this time
    EXPECT_NEAR(target->Position().x, 1, 1e-3);
}

TEST_F(TweenTest, SequenceRewindPutsEveryTweenBackAndCompleteShowsTheEnd) {
    target->SetLocalScale(1);
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(target, 2, 0.5f)).Append(Tweens::Scale(target, 3, 0.5f)).SetAutoKill(false);
    // At 0.75 s the move has finished and the scale is under way, so Rewind has to undo both a
    // completed child and a running one.
    Frames(45);
    EXPECT_GT(target->LocalScale().x, 1);
    s.Rewind();
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    EXPECT_FLOAT_EQ(target->LocalScale().x, 1);
    s.Complete();
    EXPECT_FLOAT_EQ(target->Position().x, 2);
    EXPECT_FLOAT_EQ(target->LocalScale().x, 3);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, CompleteReachesTweensThatNeverStarted) {
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(target, 2, 0.5f)).Append(Tweens::Scale(target, 3, 0.5f));
    // No frame has run, so neither child has begun. Complete still has to take each of them to its
    // end value.
    s.Complete();
    EXPECT_FLOAT_EQ(target->Position().x, 2);
    EXPECT_FLOAT_EQ(target->LocalScale().x, 3);
    EXPECT_FALSE(s.IsActive());  // auto-killed
}

TEST_F(TweenTest, KillByIdOrTargetStopsWithoutCompleting) {
    int completed = 0;
    Transform* other = GameObject::Create("Other")->GetTransform();
    Tweens::MoveX(target, 1, 1).SetId("owner").OnComplete([&] { ++completed; });
    Tweens::MoveY(target, 1, 1).SetId(this).OnComplete([&] { ++completed; });
    Tweens::MoveX(other, 1, 1).OnComplete([&] { ++completed; });
    Sequence s = Tweens::CreateSequence();
    // One sequence holds parts for two targets, so killing by target has to reach inside it and
    // leave the sibling part alone.
    s.Append(Tweens::MoveZ(other, 1, 1)).Join(Tweens::MoveZ(target, 5, 1));
    Frames(6);
    // Kill returns how many tweens it stopped. Ids can be strings or pointers, and each matches
    // only the tween that carries it.
    EXPECT_EQ(Tweens::Kill("owner"), 1);
    EXPECT_EQ(Tweens::Kill(this), 1);
    // Positions read right after the kill serve as the baseline; 60 more frames would carry a
    // surviving tween on to its end.
    float x = target->Position().x, y = target->Position().y;
    EXPECT_GE(Tweens::Kill(other), 2);  // its tween and its part in the sequence
    float otherZ = other->Position().z;
    Frames(60);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(target->Position().x, x);
    EXPECT_FLOAT_EQ(target->Position().y, y);
    EXPECT_FLOAT_EQ(other->Position().z, otherZ);  // the nested tween stopped writing
    EXPECT_FLOAT_EQ(target->Position().z, 5);      // the sequence played on
    EXPECT_FALSE(Tweens::IsTweening(target));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndFirst) {
    int completed = 0;
    Tweens::MoveX(target, 3, 1).SetId("a").OnComplete([&] { ++completed; });
    Frames(3);
    // With true, the tween is finished before it dies: the end value is written and OnComplete
    // runs once, although only 3 of 60 frames have passed.
    Tweens::Kill("a", true);
    EXPECT_FLOAT_EQ(target->Position().x, 3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RealTimeDelayedCallFiresUnderTimeScaleZero) {
    int scaled = 0, real = 0;
    Tweens::DelayedCall(0.5f, [&] { ++scaled; });
    // The trailing true makes the call count real time, as SetUpdate(true) does for the tween
    // below, so both run on at time scale 0.
    Tweens::DelayedCall(
        0.5f, [&] { ++real; }, true)
        .SetId("DelayCall");
    Tweens::MoveX(target, 1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(40);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(target->Position().x, 1);
    // The scaled call made no progress while time stood still; its 0.5 s start counting now and
    // end within these 40 frames.
    Time::SetTimeScale(1);
    Frames(40);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenTest, DelayedCallKilledByIdNeverFires) {
    int fired = 0;
    Tweens::DelayedCall(
        0.2f, [&] { ++fired; }, true)
        .SetId("DelayCall");
    // 5 frames are about 0.08 s of the 0.2 s wait, so the call is still pending when it is killed.
    Frames(5);
    EXPECT_TRUE(Tweens::IsTweening("DelayCall"));
    Tweens::Kill("DelayCall");
    Frames(30);
    EXPECT_EQ(fired, 0);
}

TEST_F(TweenTest, TweensDieWithTheirDestroyedTarget) {
    int completed = 0, killed = 0;
    GameObject* doomed = GameObject::Create("Doomed");
    Tween alone =
        Tweens::Move(doomed->GetTransform(), Vector3(5), 1).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Sequence s = Tweens::CreateSequence();
    // The scale part belongs to the doomed object and the joined move to the fixture's target, so
    // only half of this sequence loses its target.
    s.Append(Tweens::Scale(doomed->GetTransform(), 2, 0.5f)).Join(Tweens::MoveX(target, 1, 0.5f));
    Frames(5);
    Destroy(doomed);  // disabled at once, gone at the end of the frame
    Frames(40);
    EXPECT_FALSE(alone.IsActive());
    // Losing the target counts as a kill and not as a completion: OnKill runs once and OnComplete
    // does not run.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FLOAT_EQ(target->Position().x, 1);  // the rest of the sequence played on
}

TEST_F(TweenTest, ManualModeAdvancesOnlyOnExplicitUpdates) {
    Tweens::SetUpdateMode(TweenUpdateMode::Manual);
    Tweens::MoveX(target, 1, 1).SetEase(Ease::Linear);
    Tweens::MoveY(target, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Frames(30);
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    // The first argument is the scaled step and the second the unscaled one. The x tween takes
    // 0.25, while y takes 0.5 because of SetUpdate(true).
    Tweens::ManualUpdate(0.25f, 0.5f);
    EXPECT_NEAR(target->Position().x, 0.25f, 1e-5);
    EXPECT_NEAR(target->Position().y, 0.5f, 1e-5);
}

TEST_F(TweenTest, PlayBackwardsReturnsToTheStartAndPauses) {
    Tween t = Tweens::MoveX(target, 1, 0.5f).SetEase(Ease::Linear).SetAutoKill(false);
    Frames(40);
    EXPECT_TRUE(t.IsComplete());
    // Playback runs back from the end of the tween and not from the 40 frames elapsed, so 15
    // frames bring it to the middle.
    t.PlayBackwards();
    EXPECT_TRUE(t.IsPlaying());
    Frames(15);
    EXPECT_NEAR(target->Position().x, 0.5f, 1e-3);
    Frames(20);
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTweenAndCreateNewOnes) {
    int second = 0;
    // Declared before it is assigned because the callback captures it by reference and kills
    // through it. The handle has to be filled in before a frame runs.
    Tween first;
    first = Tweens::MoveX(target, 1, 0.1f).OnUpdate([&] {
        if (target->Position().x > 0.3f) {
            first.Kill();
            Tweens::DelayedCall(0, [&] { ++second; });
        }
    });
    Frames(20);
    EXPECT_FALSE(first.IsActive());
    // Exactly 1 shows two things: the killed tween made no further OnUpdate call, and the delayed
    // call created in the middle of an update still ran.
    EXPECT_EQ(second, 1);
    EXPECT_LT(target->Position().x, 1);
}

TEST_F(TweenTest, SequenceRefusesChangesOnceStartedAndForeignTweens) {
    Sequence s = Tweens::CreateSequence();
    s.AppendInterval(1);
    Tween loose = Tweens::MoveX(target, 1, 0.2f);
    // One frame is enough to start both. After that the sequence is closed to changes and the
    // loose tween can no longer be given a parent.
    Frames(1);
    s.Append(Tweens::MoveY(target, 1, 0.2f));
    // Refusal is a logged warning and not an exception, so the check depends on this part of the
    // message text.
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be changed once it has started"), 1);
    Sequence fresh = Tweens::CreateSequence();
    fresh.Append(loose);  // already running on its own
    EXPECT_EQ(log.Count(LogLevel::Warning, "has started cannot be added"), 1);
}

TEST_F(TweenTest, NestedSequencesKeepTheirOwnTimelineDelaysAndCallbacks) {
    std::vector<std::string> events;
    auto at = [&](const char* what) {
        events.push_back(std::string(what) + "@" +
                         std::to_string(static_cast<int>(Time::TimeSinceStart() * 100 + 0.5)));
    };
    // The tween's delay counts inside the sequence: 0.1 + 0.2 puts innerEnd at 0.3 of this
    // timeline, which is 0.4 in the outer one.
    Sequence inner = Tweens::CreateSequence();
    inner.AppendCallback([&] { at("inner"); })
        .Append(Tweens::MoveX(target, 1, 0.2f).SetDelay(0.1f).SetEase(Ease::Linear))
        .AppendCallback([&] { at("innerEnd"); });
    Sequence outer = Tweens::CreateSequence();
    outer.AppendInterval(0.1f).Append(inner).AppendCallback([&] { at("outerEnd"); }).SetLoops(2);
    // False leaves the loops out, giving the length of a single pass: 0.1 of interval plus 0.3 of
    // inner.
    EXPECT_FLOAT_EQ(outer.Duration(false), 0.4f);
    Frames(15);  // 0.25 s: inner started at 0.1, its tween at 0.2
    // The tween has run 0.05 of its 0.2 s, a quarter of the way.
    EXPECT_NEAR(target->Position().x, 0.25f, 1e-3);
    Frames(40);
    // The second pass repeats the first one 0.4 s later. Where two callbacks share a time, the
    // inner sequence's comes before the outer one's.
    EXPECT_EQ(events, (std::vector<std::string>{"inner@10", "innerEnd@40", "outerEnd@40", "inner@50", "innerEnd@80",
                                                "outerEnd@80"}));
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());  // died with its parent
}

TEST_F(TweenTest, GotoAndBackwardSequences) {
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(target, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::MoveY(target, 1, 0.5f).SetEase(Ease::Linear))
        .SetAutoKill(false);
    // Goto applies the values at once, with no frame run, and leaves the sequence paused. At 0.75
    // the first move is complete and the second is halfway.
    s.Goto(0.75f);
    EXPECT_FLOAT_EQ(target->Position().x, 1);
    EXPECT_NEAR(target->Position().y, 0.5f, 1e-5);
    EXPECT_FALSE(s.IsPlaying());
    s.PlayBackwards();
    // Half a second back from 0.75 is 0.25: the y move is fully undone and the x move is again
    // halfway.
    Frames(30);
    EXPECT_NEAR(target->Position().y, 0, 1e-5);
    EXPECT_NEAR(target->Position().x, 0.5f, 1e-3);
    Frames(30);
    EXPECT_FLOAT_EQ(target->Position().x, 0);
    EXPECT_FALSE(s.IsPlaying());
    // Reaching the start while playing backwards stops the sequence but is not completion; that
    // needs the far end.
    EXPECT_FALSE(s.IsComplete());
    s.PlayForward();
    Frames(61);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_FLOAT_EQ(target->Position().y, 1);
}

TEST_F(TweenTest, EveryEaseStartsAtZeroEndsAtOneAndParsesByName) {
    // Covers the enum from Linear up to Count, so an ease added between them is tested without a
    // change here, provided its name parses back to the same value.
    for (int i = static_cast<int>(Ease::Linear); i < static_cast<int>(Ease::Count); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(EaseEvaluate(e, 0), 0, 1e-3) << EaseName(e);
        EXPECT_NEAR(EaseEvaluate(e, 1), 1, 1e-3) << EaseName(e);
        Ease parsed = Ease::Unset;
        EXPECT_TRUE(EaseFromName(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease untouched = Ease::OutBack;
    // An unknown name returns false and leaves the output argument as it was.
    EXPECT_FALSE(EaseFromName("Wobble", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
    struct Sample {
        Ease ease;
        float t, value;
    };
    // Values follow from the formulas: InOutCubic at 0.75 is 1 - 0.5^3 / 2 = 0.9375, and InExpo at
    // 0.5 is 2^-5 = 0.03125.
    const Sample samples[] = {
        {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InExpo, 0.5f, 0.03125f},
    };
    for (const Sample& s : samples) EXPECT_NEAR(EaseEvaluate(s.ease, s.t), s.value, 1e-4) << EaseName(s.ease);
    EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots
    EXPECT_LT(EaseEvaluate(Ease::InBack, 0.2f), 0.0f);
    // A value outside the enum falls back to linear and returns t unchanged.
    EXPECT_FLOAT_EQ(EaseEvaluate(static_cast<Ease>(99), 0.3f), 0.3f);
}

TEST_F(TweenTest, CurveEasingIsReadOverTheCurvesTimeRange) {
    // The keys span 0 to 2 while the tween lasts 1 s, so progress 0.5 has to read the curve at
    // time 1, where it is 0.5. Reading it at time 0.5 would give about 0.156 and put x near 1.6.
    AnimationCurve curve({{0, 0, 0, 0}, {2, 1, 0, 0}});
    Tweens::MoveX(target, 10, 1).SetEase(curve);
    Frames(30);
    EXPECT_NEAR(target->Position().x, 5, 0.05f);  // smooth step at its middle
}

}  // namespace
