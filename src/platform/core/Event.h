#pragma once
// A multicast callback list: handlers run in subscription order; raising walks the list as it
// was when the raise began, so a handler may subscribe or unsubscribe anyone safely. Raising
// allocates nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using EventHandle = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Subscribes a handler; `owner` lets a component drop all its handlers at once.
    EventHandle Subscribe(Handler handler, const void* owner = nullptr) {
        EventHandle id = ++nextId_;
        // While raising, the list must not move: new handlers wait in `added_`.
        (raising_ > 0 ? added_ : entries_).push_back({id, owner, std::move(handler), true});
        return id;
    }
    // Subscribes a member function of `obj`; Unsubscribe(obj) removes it again.
    template <class T>
    EventHandle Subscribe(T* obj, void (T::*method)(Args...)) {
        return Subscribe([obj, method](Args... args) { (obj->*method)(args...); }, obj);
    }
    void Unsubscribe(EventHandle id) {
        for (auto& e : entries_)
            if (e.id == id) e.live = false;
        for (auto& e : added_)
            if (e.id == id) e.live = false;
        Compact();
    }
    void Unsubscribe(const void* owner) {
        if (!owner) return;
        for (auto& e : entries_)
            if (e.owner == owner) e.live = false;
        for (auto& e : added_)
            if (e.owner == owner) e.live = false;
        Compact();
    }
    void Clear() {
        for (auto& e : entries_) e.live = false;
        added_.clear();
        Compact();
    }

    void Raise(Args... args) {
        size_t count = entries_.size();  // handlers added during the raise wait for the next one
        ++raising_;
        for (size_t i = 0; i < count; ++i) {
            // The list neither grows nor shrinks while raising, so the reference stays valid.
            if (entries_[i].live) entries_[i].handler(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    int Count() const {
        int n = 0;
        for (const auto& e : entries_) n += e.live ? 1 : 0;
        for (const auto& e : added_) n += e.live ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        EventHandle id;
        const void* owner;
        Handler handler;
        bool live;
    };
    void Compact() {
        if (raising_ > 0) return;
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].live) continue;
            if (out != i) entries_[out] = std::move(entries_[i]);
            ++out;
        }
        entries_.resize(out);
        for (auto& e : added_)
            if (e.live) entries_.push_back(std::move(e));
        added_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    EventHandle nextId_ = 0;
    int raising_ = 0;
};
