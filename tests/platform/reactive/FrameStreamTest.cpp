/*
 * Drives the frame-based subscriptions and the object pool through a real Engine, stepping it by a
 * set number of frames and checking what the callbacks recorded. A frame lasts 1/60 s here, so
 * frame counts stand in for time. A subscription first fires in the frame after it is made, and it
 * can be ended by its handle, its owner or the end of the engine run. The pool test needs the
 * engine too, since it looks for destroyed instances one frame later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/reactive/ObjectPool.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace {

class Probe : public Component {};

class ReactiveFrames : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(ReactiveFrames, EveryUpdateDeliversBothDeltasFromTheNextFrameUntilItsOwnerIsDestroyed) {
    GameObject* go = GameObject::Create("Owner");
    Probe* owner = go->AddComponent<Probe>();
    std::vector<FrameTime> frames;
    auto sub = Observable::EveryUpdate(owner, [&](const FrameTime& f) { frames.push_back(f); });
    // Half speed makes the two deltas differ: 0.5/60 scaled against 1/60 unscaled.
    Time::SetTimeScale(0.5f);
    engine.RunFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0].deltaTime, 0.5f / 60, 1e-6);
    EXPECT_NEAR(frames[0].unscaledDeltaTime, 1.0f / 60, 1e-6);
    go->SetActive(false);  // disabling does not end it
    engine.RunFrames(1);
    EXPECT_EQ(frames.size(), 4u);
    Destroy(go);
    engine.RunFrames(3);
    EXPECT_EQ(frames.size(), 4u);
    // Zero pending shows that the entry itself was removed, not just skipped.
    EXPECT_EQ(Observable::PendingCount(), 0);
    sub->Dispose();  // harmless afterwards
}

TEST_F(ReactiveFrames, StartedDuringAFrameFirstRunsInTheNextOne) {
    GameObject* go = GameObject::Create("Owner");
    Probe* owner = go->AddComponent<Probe>();
    std::vector<int64_t> ran;
    engine.RunFrames(1);
    // One frame has run, so this fires in frame 2 and the action it adds there waits for frame 3;
    // the third frame run below would expose a repeat.
    Observable::NextFrame([&] {
        ran.push_back(Time::FrameCount());
        Observable::NextFrame([&] { ran.push_back(Time::FrameCount()); }, owner);
    });
    engine.RunFrames(3);
    EXPECT_EQ(ran, (std::vector<int64_t>{2, 3}));
}

TEST_F(ReactiveFrames, NextFrameActionsRunInOrderAndCanBeCancelledOrOutlivedByTheirOwner) {
    GameObject* go = GameObject::Create("Owner");
    Probe* owner = go->AddComponent<Probe>();
    std::vector<std::string> ran;
    Observable::NextFrame([&] { ran.push_back("a"); });
    auto cancelled = Observable::NextFrame([&] { ran.push_back("b"); });
    Observable::NextFrame([&] { ran.push_back("c"); }, owner);
    Observable::NextFrame([&] { ran.push_back("d"); });
    // Both b and c are ended before a frame runs; d, queued after them, must still run.
    cancelled->Dispose();
    Destroy(go);
    engine.RunFrames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "d"}));
}

TEST_F(ReactiveFrames, TimersCountScaledOrRealTime) {
    int scaled = 0, real = 0;
    Observable::Timer(0.5f, [&] { ++scaled; });
    Observable::Timer(
        0.5f, [&] { ++real; }, nullptr, true);
    // At scale 0 only the real timer advances: 31 frames are about 0.517 s, just past its 0.5 s.
    Time::SetTimeScale(0);
    engine.RunFrames(31);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    Time::SetTimeScale(1);
    // 29 frames give the scaled timer 0.483 s, still short; two more bring it to 0.517 s.
    engine.RunFrames(29);
    EXPECT_EQ(scaled, 0);
    engine.RunFrames(2);
    EXPECT_EQ(scaled, 1);
    engine.RunFrames(60);
    EXPECT_EQ(scaled + real, 2);  // one-shot
}

TEST_F(ReactiveFrames, AddToEndsASubscriptionWithItsOwner) {
    GameObject* go = GameObject::Create("Owner");
    Probe* owner = go->AddComponent<Probe>();
    int ticks = 0;
    AddTo(Observable::EveryUpdate([&](const FrameTime&) { ++ticks; }), owner);
    engine.RunFrames(2);
    Destroy(go);
    engine.RunFrames(3);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ReactiveFrames, AHandleFromAnEarlierRunDoesNothing) {
    // Declared outside the block so that the handle outlives the engine it came from; disposing it
    // must not end a subscription of the second run.
    DisposablePtr old;
    {
        Engine first;
        old = Observable::EveryUpdate([](const FrameTime&) {});
    }
    Engine second;
    int ticks = 0;
    auto sub = Observable::EveryUpdate([&](const FrameTime&) { ++ticks; });
    old->Dispose();
    second.RunFrames(2);
    EXPECT_EQ(ticks, 2);
}

class Pooled : public Component {};

class ProbePool : public ObjectPool<Pooled> {
public:
    int created = 0;

protected:
    Pooled* CreateInstance() override {
        ++created;
        return GameObject::Create("Pooled")->AddComponent<Pooled>();
    }
};

TEST_F(ReactiveFrames, PoolRentsStoredInstancesStoresEachOnceAndClearsOnlyStored) {
    ProbePool pool;
    Pooled* a = pool.Rent();
    Pooled* b = pool.Rent();
    EXPECT_EQ(pool.created, 2);
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    pool.Return(a);
    pool.Return(a);  // already stored: only deactivated again
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Rent(), a);
    EXPECT_TRUE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(pool.Count(), 0);
    pool.Return(b);
    // b is already stored, so only two of the three are created: 2 + 2 = 4.
    pool.Preload(3);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.created, 4);
    // A Ref tests false once its object is destroyed; at this point a is rented out and b is
    // stored.
    Ref<Pooled> rented(a), stored(b);
    pool.Clear();
    engine.RunFrames(1);
    EXPECT_TRUE(rented);
    EXPECT_FALSE(stored);
    EXPECT_EQ(pool.Count(), 0);
    Pooled* fresh = pool.Rent();
    EXPECT_EQ(pool.created, 5);
    EXPECT_NE(fresh, nullptr);
}

}  // namespace
