#pragma once
// A UI event: listeners authored with the screen (persistent) and listeners added at run time.
// RemoveAllListeners drops the run-time ones only, as a designer's wiring must survive code
// that clears its own listeners. Invoking walks a snapshot, so a listener may add or remove
// listeners (itself included) safely.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using UiListenerHandle = uint64_t;

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiListenerHandle AddListener(Listener listener) { return Add(std::move(listener), false); }
    // Authored wiring (template data): not removed by RemoveAllListeners.
    UiListenerHandle AddPersistentListener(Listener listener) { return Add(std::move(listener), true); }
    void RemoveListener(UiListenerHandle handle) {
        for (auto& e : entries_)
            if (e.id == handle) e.live = false;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : entries_)
            if (!e.persistent) e.live = false;
        Compact();
    }
    void Invoke(Args... args) {
        size_t count = entries_.size();
        ++invoking_;
        for (size_t i = 0; i < count; ++i)
            if (entries_[i].live) {
                Listener copy = entries_[i].listener;  // the entry may be removed while it runs
                copy(args...);
            }
        --invoking_;
        Compact();
    }
    int ListenerCount() const {
        int n = 0;
        for (const auto& e : entries_) n += e.live ? 1 : 0;
        return n;
    }
    int RuntimeListenerCount() const {
        int n = 0;
        for (const auto& e : entries_) n += (e.live && !e.persistent) ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        UiListenerHandle id;
        Listener listener;
        bool persistent;
        bool live;
    };
    UiListenerHandle Add(Listener listener, bool persistent) {
        UiListenerHandle id = ++nextId_;
        if (listener) entries_.push_back({id, std::move(listener), persistent, true});
        return id;
    }
    void Compact() {
        if (invoking_ > 0) return;
        size_t out = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].live) continue;
            if (out != i) entries_[out] = std::move(entries_[i]);
            ++out;
        }
        entries_.resize(out);
    }

    std::vector<Entry> entries_;
    UiListenerHandle nextId_ = 0;
    int invoking_ = 0;
};
