#pragma once
// The callback list under the engine's three kinds of events (class-wide events, reactive
// subjects, UI events): callbacks run in the order they were added; walking the list while it
// changes is safe (callbacks added during a walk wait for the next one, removed ones are
// skipped), and walking allocates nothing. Entries carry an owner (to remove a component's
// callbacks at once) and a persistent flag (authored UI wiring that survives clearing).
#include <cstdint>
#include <utility>
#include <vector>

template <class Fn>
class ListenerList {
public:
    uint64_t Add(Fn fn, const void* owner = nullptr, bool persistent = false) {
        const uint64_t id = ++nextId_;
        if (!fn) return id;  // nothing to call
        // While walking, the list must not move: newcomers wait in `added_`.
        (walking_ > 0 ? added_ : entries_).push_back({id, owner, persistent, std::move(fn), true});
        return id;
    }
    void RemoveId(uint64_t id) {
        RemoveWhere([id](const Entry& e) { return e.id == id; });
    }
    void RemoveOwner(const void* owner) {
        if (owner) RemoveWhere([owner](const Entry& e) { return e.owner == owner; });
    }
    void RemoveNonPersistent() {
        RemoveWhere([](const Entry& e) { return !e.persistent; });
    }
    void Clear() {
        RemoveWhere([](const Entry&) { return true; });
    }

    template <class... Args>
    void Invoke(const Args&... args) {
        const size_t count = entries_.size();  // newcomers wait for the next walk
        ++walking_;
        // The list neither grows nor shrinks while walking, so the entry stays where it is.
        for (size_t i = 0; i < count; ++i)
            if (entries_[i].live) entries_[i].fn(args...);
        --walking_;
        Compact();
    }

    int Count() const { return CountWhere(false); }
    int NonPersistentCount() const { return CountWhere(true); }

private:
    struct Entry {
        uint64_t id;
        const void* owner;
        bool persistent;
        Fn fn;
        bool live;
    };
    template <class Pred>
    void RemoveWhere(Pred matches) {
        for (auto& e : entries_)
            if (matches(e)) e.live = false;
        for (auto& e : added_)
            if (matches(e)) e.live = false;
        Compact();
    }
    int CountWhere(bool nonPersistentOnly) const {
        int n = 0;
        for (const auto* list : {&entries_, &added_})
            for (const auto& e : *list) n += (e.live && !(nonPersistentOnly && e.persistent)) ? 1 : 0;
        return n;
    }
    void Compact() {
        if (walking_ > 0) return;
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
    uint64_t nextId_ = 0;
    int walking_ = 0;
};
