/*
 * Checks value holders, event streams and disposable handles without an engine, since delivery
 * happens inside the call that sets or sends. Each test subscribes lambdas that append to a local
 * list or counter, triggers a change, and compares the record. The property tests fix the order of
 * a change: compare with the old value, store, then notify. The subject and group tests cover what
 * happens when handles are disposed during delivery, after completion, twice, or after their
 * source is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reactive/ReactiveProperty.h"
#include "platform/reactive/Subject.h"

namespace {

// A holder whose store step records what it stored, as a persistent value would write storage.
class RecordingProperty : public ReactiveProperty<int> {
public:
    explicit RecordingProperty(int v) : ReactiveProperty<int>(v) {}
    std::vector<int> stored;

protected:
    // The base step assigns the value and the record follows; notification is not part of this
    // step, so an override can finish its own storing before subscribers run.
    void SetValue(const int& value) override {
        ReactiveProperty<int>::SetValue(value);
        stored.push_back(value);
    }
};

TEST(ReactiveProperty, SubscribeDeliversCurrentValueAtOnceThenChanges) {
    ReactiveProperty<int> p(5);
    std::vector<int> seen;
    auto sub = p.Subscribe([&](const int& v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<int>({5}));
    p.Set(6);
    // Assignment takes the same path as Set, so subscribers are told here too.
    p = 7;
    EXPECT_EQ(seen, std::vector<int>({5, 6, 7}));
    sub->Dispose();
    p.Set(8);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(p.Value(), 8);
}

TEST(ReactiveProperty, EqualSetIsIgnoredForcedSetStoresAndNotifies) {
    RecordingProperty p(3);
    int notified = 0;
    // SubscribeChanges skips the delivery of the current value, so the counter starts at 0.
    auto sub = p.SubscribeChanges([&](const int&) { ++notified; });
    p.Set(3);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(p.stored.empty());
    p.SetValueAndForceNotify(3);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(p.stored, std::vector<int>({3}));
}

TEST(ReactiveProperty, StoreStepRunsBeforeSubscribersSeeTheValue) {
    RecordingProperty p(0);
    std::vector<size_t> storedCountSeen;
    auto sub = p.SubscribeChanges([&](const int& v) {
        EXPECT_EQ(p.Value(), v);
        storedCountSeen.push_back(p.stored.size());
    });
    p.Set(1);
    p.Set(2);
    // Notifying before the store step would give 0 and 1 here instead of 1 and 2.
    EXPECT_EQ(storedCountSeen, std::vector<size_t>({1, 2}));
}

TEST(ReactiveProperty, ValueTypesCompareByValue) {
    ReactiveProperty<std::vector<int>> list(std::vector<int>{1});
    int notified = 0;
    auto sub = list.SubscribeChanges([&](const std::vector<int>&) { ++notified; });
    list.Set({1});
    EXPECT_EQ(notified, 0);
    list.Set({1, 2});
    EXPECT_EQ(notified, 1);
}

TEST(Subject, SubscriberMayDisposeItselfAndOthersDuringDelivery) {
    Subject<int> s;
    std::vector<std::string> calls;
    DisposablePtr a, b, c;
    a = s.Subscribe([&](const int&) {
        calls.push_back("a");
        // Ends its own subscription while it is being called, and b's before its turn in the same
        // delivery, so b never runs.
        a->Dispose();
        b->Dispose();
    });
    b = s.Subscribe([&](const int&) { calls.push_back("b"); });
    c = s.Subscribe([&](const int&) {
        calls.push_back("c");
        // Added during delivery of 1, so it first hears 2. Its handle is dropped at once, which
        // does not end the subscription.
        s.Subscribe([&](const int&) { calls.push_back("late"); });
    });
    s.OnNext(1);
    EXPECT_EQ(calls, std::vector<std::string>({"a", "c"}));
    calls.clear();
    // Without this, the second delivery would call c again and add another late subscriber.
    c->Dispose();
    s.OnNext(2);
    EXPECT_EQ(calls, std::vector<std::string>({"late"}));
}

TEST(Subject, HandlesOutliveTheSubjectAndCompletionDropsSubscribers) {
    DisposablePtr sub;
    {
        Subject<int> s;
        sub = s.Subscribe([](const int&) {});
        EXPECT_TRUE(s.HasObservers());
        s.OnCompleted();
        EXPECT_FALSE(s.HasObservers());
        int n = 0;
        // Subscribing to a completed subject is accepted but delivers nothing.
        s.Subscribe([&](const int&) { ++n; });
        s.OnNext(1);
        EXPECT_EQ(n, 0);
    }
    sub->Dispose();  // the subject is gone: harmless
}

TEST(CompositeDisposable, DisposesMembersAndLateComers) {
    CompositeDisposable group;
    int ended = 0;
    group.Add(MakeDisposable([&] { ++ended; }));
    group += MakeDisposable([&] { ++ended; });
    group.Clear();
    EXPECT_EQ(ended, 2);
    group.Add(MakeDisposable([&] { ++ended; }));
    EXPECT_EQ(ended, 2);  // a cleared group is still open
    group.Dispose();
    EXPECT_EQ(ended, 3);
    // The group is now closed, so a newcomer is disposed as it is added, taking the count from 3
    // to 4.
    group.Add(MakeDisposable([&] { ++ended; }));
    EXPECT_EQ(ended, 4);
    auto once = MakeDisposable([&] { ++ended; });
    once->Dispose();
    // The action runs on the first Dispose only, so the count ends at 5, not 6.
    once->Dispose();
    EXPECT_EQ(ended, 5);
}

}  // namespace
