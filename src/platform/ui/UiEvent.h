#pragma once
// A UI event: listeners authored with the screen (persistent) and listeners added at run time.
// RemoveAllListeners drops the run-time ones only, as a designer's wiring must survive code
// that clears its own listeners. Invoking walks a snapshot, so a listener may add or remove
// listeners (itself included) safely.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/ListenerList.h"

using UiListenerHandle = uint64_t;

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiListenerHandle AddListener(Listener listener) { return list_.Add(std::move(listener)); }
    // Authored wiring (template data): not removed by RemoveAllListeners.
    UiListenerHandle AddPersistentListener(Listener listener) { return list_.Add(std::move(listener), nullptr, true); }
    void RemoveListener(UiListenerHandle handle) { list_.RemoveId(handle); }
    void RemoveAllListeners() { list_.RemoveNonPersistent(); }
    void Invoke(Args... args) { list_.Invoke(args...); }
    int ListenerCount() const { return list_.Count(); }
    int RuntimeListenerCount() const { return list_.NonPersistentCount(); }

private:
    ListenerList<Listener> list_;
};
