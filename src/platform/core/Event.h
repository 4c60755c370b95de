#pragma once
// A multicast callback list: handlers run in subscription order; raising walks the list as it
// was when the raise began, so a handler may subscribe or unsubscribe anyone safely. Raising
// allocates nothing.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/ListenerList.h"

using EventHandle = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Subscribes a handler; `owner` lets a component drop all its handlers at once.
    EventHandle Subscribe(Handler handler, const void* owner = nullptr) { return list_.Add(std::move(handler), owner); }
    // Subscribes a member function of `obj`; Unsubscribe(obj) removes it again.
    template <class T>
    EventHandle Subscribe(T* obj, void (T::*method)(Args...)) {
        return Subscribe([obj, method](Args... args) { (obj->*method)(args...); }, obj);
    }
    void Unsubscribe(EventHandle id) { list_.RemoveId(id); }
    void Unsubscribe(const void* owner) { list_.RemoveOwner(owner); }
    void Clear() { list_.Clear(); }

    void Raise(Args... args) { list_.Invoke(args...); }
    void operator()(Args... args) { Raise(args...); }

    int Count() const { return list_.Count(); }
    bool Empty() const { return Count() == 0; }

private:
    ListenerList<Handler> list_;
};
