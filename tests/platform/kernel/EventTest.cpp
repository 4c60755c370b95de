/*
 * Checks the order in which an event calls its handlers, what changes to the handler list during a
 * raise do, and how one owner's handlers are dropped together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"

TEST(EventTest, HandlersRunInSubscriptionOrderWithThePayload) {
    Event<int> e;
    std::vector<std::string> seen;
    e.Subscribe([&](int v) { seen.push_back("a" + std::to_string(v)); });
    e.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    e.Raise(7);
    EXPECT_EQ(seen, (std::vector<std::string>{"a7", "b7"}));
    Event<> empty;
    empty.Raise();  // no subscribers: nothing happens
}

TEST(EventTest, UnsubscribingDuringARaiseIsSafe) {
    Event<> e;
    std::vector<std::string> seen;
    EventHandle second = 0;
    EventHandle first = 0;
    // The lambda captures the handles by reference because both get their values only after it is
    // created.
    first = e.Subscribe([&] {
        seen.push_back("first");
        e.Unsubscribe(first);   // itself
        e.Unsubscribe(second);  // a later one: not called in this raise
    });
    second = e.Subscribe([&] { seen.push_back("second"); });
    e.Subscribe([&] {
        seen.push_back("third");
        e.Subscribe([&] { seen.push_back("added"); });  // waits for the next raise
    });
    e.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
    seen.clear();
    // The third handler subscribes another "added" here as well, but that one waits in turn, so
    // the word appears once.
    e.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"third", "added"}));
}

TEST(EventTest, OwnersDropAllTheirHandlers) {
    struct Listener {
        int hits = 0;
        void OnHit(int n) { hits += n; }
    } listener;
    Event<int> e;
    e.Subscribe(&listener, &Listener::OnHit);
    // Passing the owner ties a plain lambda to the listener. One raise of 1 gives 1 + 10 = 11, and
    // a single Unsubscribe removes both handlers.
    e.Subscribe([&](int n) { listener.hits += 10 * n; }, &listener);
    e.Raise(1);
    EXPECT_EQ(listener.hits, 11);
    e.Unsubscribe(&listener);
    e.Raise(1);
    EXPECT_EQ(listener.hits, 11);
    EXPECT_TRUE(e.Empty());
}
