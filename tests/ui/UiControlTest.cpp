// UiControl: the order of Show and Hide, the polling completion routine, durations, errors.
#include "platform/time/Time.h"
#include "UiTestSupport.h"

namespace {
// The callbacks capture `this`, so they write to this very object. It must stay in place while a
// control can still call them, and a copy would receive nothing.
struct Recorder {
    std::vector<std::string> events;
    std::vector<double> afterShowAt;
    UiControlCallbacksInfo Callbacks() {
        UiControlCallbacksInfo c;
        c.beforeShowCallback.Add([this](UiControl*) { events.push_back("beforeShow"); });
        c.afterShowCallback.Add([this](UiControl*) {
            events.push_back("afterShow");
            // The time is kept with the event so that tests can measure the delay of the
            // completion poll.
            afterShowAt.push_back(Time::TimeSinceStart());
        });
        c.beforeHideCallback.Add([this](UiControl*) { events.push_back("beforeHide"); });
        c.afterHideCallback.Add([this](UiControl*) { events.push_back("afterHide"); });
        return c;
    }
};

class ControlTest : public ::testing::Test {
protected:
    UiControl* MakeControl(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = UiKit::Node(name, parent);
        return go->AddComponent<UiControl>();
    }
    Engine engine;
    MemoryLogSink log;
    Recorder rec;
};
}  // namespace

// With no tweens and no children there is nothing to wait for, so completion is reported inside
// the call, without a frame being run. Hide behaves the same way.
TEST_F(ControlTest, EmptyControlReportsItsShowBeforeShowReturns) {
    UiControl* c = MakeControl("Panel");
    c->Initialize(nullptr, rec.Callbacks());
    c->Show();
    EXPECT_EQ(rec.events, std::vector<std::string>({"beforeShow", "afterShow"}));
    EXPECT_FALSE(c->IsAnimating());
    c->Hide();
    EXPECT_EQ(rec.events.back(), "afterHide");
}

TEST_F(ControlTest, AfterShowComesWithinOnePollAfterTheLastTween) {
    UiControl* c = MakeControl("Panel");
    AddFade(c, true, 0.35f);
    AddFade(c, true, 0.1f, 0.15f);
    UiControl* child = MakeControl("Child", c->GetTransform());
    AddFade(child, true, 0.42f);
    c->AddControl(child);
    c->Initialize(nullptr, rec.Callbacks());
    // The longest entry wins: 0.35, 0.1 + 0.15 = 0.25, and the child's 0.42.
    EXPECT_FLOAT_EQ(c->ShowDuration(), 0.42f);
    c->Show();
    EXPECT_TRUE(c->IsAnimating());
    engine.RunSeconds(1.0);
    ASSERT_EQ(rec.afterShowAt.size(), 1u);
    EXPECT_GE(rec.afterShowAt[0], 0.42 - 1e-3);
    // Completion is polled, so it may come late by one poll interval of 0.1 s plus one frame. The
    // last term only absorbs rounding.
    EXPECT_LE(rec.afterShowAt[0], 0.42 + 0.1 + 1.0 / 60 + 1e-3);
    EXPECT_FLOAT_EQ(c->GetComponent<CanvasGroup>()->alpha, 1);
}

TEST_F(ControlTest, ShowUnderAnInactiveParentJumpsToTheEndWithoutAfterShow) {
    GameObject* parent = UiKit::Node("Parent", nullptr);
    UiControl* c = MakeControl("Panel", parent->GetTransform());
    AddFade(c, true, 0.3f);
    c->Initialize(nullptr, rec.Callbacks());
    parent->SetActive(false);
    c->Show();
    // This path reports beforeShow twice, and callers must expect that. No afterShow comes, as the
    // control jumps to its end state without animating.
    EXPECT_EQ(rec.events, std::vector<std::string>({"beforeShow", "beforeShow"}));
    EXPECT_FLOAT_EQ(c->GetComponent<CanvasGroup>()->alpha, 1);
    engine.RunSeconds(0.5);
    // Still two entries after longer than the tween's 0.3 s, so no late completion arrives.
    EXPECT_EQ(rec.events.size(), 2u);
}

TEST_F(ControlTest, HideDuringShowFinishesTheShowFirstAndAfterShowWaitsForTheHide) {
    UiControl* c = MakeControl("Panel");
    TweenAnimation* show = AddFade(c, true, 0.4f);
    AddFade(c, false, 0.4f);
    UiControl* child = MakeControl("Child", c->GetTransform());
    TweenAnimation* childShow = AddFade(child, true, 0.4f);
    c->AddControl(child);
    c->Initialize(nullptr, rec.Callbacks());
    c->Show();
    engine.RunSeconds(0.1);
    c->Hide();
    // Hide finishes the running show tweens at once, the child's too, so that show and hide never
    // write the same opacity together.
    EXPECT_TRUE(show->LiveTween().IsComplete());
    EXPECT_TRUE(childShow->LiveTween().IsComplete());
    engine.Step();
    // The fade out starts from full opacity, not from the quarter or so that the show had reached
    // at 0.1 s.
    EXPECT_LT(c->GetComponent<CanvasGroup>()->alpha, 1);  // the hide plays from its start
    engine.RunSeconds(1.0);
    // Both routines saw the control animate until the hide ended.
    ASSERT_EQ(rec.afterShowAt.size(), 1u);
    // The hide starts at 0.1 s and lasts 0.4 s, so the control animates until 0.5 s. The show's
    // completion waits for that, although its tweens ended at 0.1 s.
    EXPECT_GE(rec.afterShowAt[0], 0.5 - 1e-3);
    // Both routines poll for the same end, so either may report last. Only the single afterHide is
    // fixed.
    EXPECT_EQ(rec.events.back() == "afterHide" || rec.events.back() == "afterShow", true);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "afterHide"), 1);
}

TEST_F(ControlTest, ObjectsToHideAreOnOnlyWhileAShowAnimates) {
    UiControl* c = MakeControl("Panel");
    AddFade(c, true, 0.2f);
    GameObject* sparkle = UiKit::Node("Sparkle", c->GetTransform());
    sparkle->SetActive(false);
    c->deactivateOnHideObjects.push_back(Ref<GameObject>(sparkle));
    c->Show();
    EXPECT_TRUE(sparkle->ActiveSelf());
    // Runs past the 0.2 s fade and the poll that follows it, after which the object is switched
    // off again without any Hide.
    engine.RunSeconds(0.5);
    EXPECT_FALSE(sparkle->ActiveSelf());
}

TEST_F(ControlTest, DurationsAreTheLongestDelayPlusDuration) {
    UiControl* c = MakeControl("Panel");
    EXPECT_FLOAT_EQ(c->ShowDuration(), 0);
    AddFade(c, true, 0.3f, 0.2f);
    AddFade(c, true, 0.4f, 0);
    UiControl* child = MakeControl("Child", c->GetTransform());
    AddFade(child, true, 0.6f);
    // 0.3 + 0.2 = 0.5 beats 0.4. The child's 0.6 does not count yet: being a child in the scene is
    // not enough, it must be added with AddControl.
    EXPECT_FLOAT_EQ(c->ShowDuration(), 0.5f);
    c->AddControl(child);
    c->AddControl(child);    // already a child
    c->AddControl(nullptr);  // nothing
    // The duplicate and the null are both ignored, so the list holds one entry.
    EXPECT_EQ(c->ControlsData().size(), 1u);
    EXPECT_FLOAT_EQ(c->ShowDuration(), 0.6f);
    EXPECT_FLOAT_EQ(c->HideDuration(), 0);
}

TEST_F(ControlTest, UnsetEntriesAreSkippedAndTheHideSideSaysSo) {
    UiControl* c = MakeControl("Panel");
    // Covers two kinds of gap: a null entry, and an entry whose tween was never assigned.
    c->showTweensData.push_back(nullptr);
    c->showTweensData.push_back(std::make_shared<UiControl::TweenData>());
    c->hideTweensData.push_back(std::make_shared<UiControl::TweenData>());
    AddFade(c, false, 0.1f);
    c->controlsData.push_back(std::make_shared<UiControl::ControlData>());
    c->Show();
    // Show passes over the gaps without a word, while Hide below logs one error for the tween and
    // one for the child.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    c->Hide();
    EXPECT_EQ(log.Count(LogLevel::Error, "Panel: Tween on UiDialogueControl component not set!"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Panel: Child control on GUIControl component not set!"), 1);
    engine.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(c->GetComponent<CanvasGroup>()->alpha, 0);  // the remaining tween still played
}

TEST_F(ControlTest, DestroyingAControlStopsItsTweensWhereTheyAre) {
    UiControl* c = MakeControl("Panel");
    AddFade(c, true, 1.0f);
    c->Show();
    engine.RunSeconds(0.3);
    CanvasGroup* group = c->GetComponent<CanvasGroup>();
    float alpha = group->alpha;
    // An opacity strictly between 0 and 1 proves the tween is still under way when the object is
    // destroyed.
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 1);
    EXPECT_GT(Tweens::ActiveCount(), 0);
    // The Ref turns null once the group is destroyed, so it can be tested afterwards where the raw
    // pointer must not be touched.
    Ref<CanvasGroup> gone(group);
    Destroy(c->GetGameObject());
    engine.RunSeconds(0.3);  // nothing writes to the freed group (the sanitizers would say)
    EXPECT_EQ(gone.Get(), nullptr);
    // A count of zero shows that the tween was stopped along with its control, well before its 1.0
    // s was up.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
