/*
 * Runs callbacks every frame, after a delay or on the next frame, until they are disposed or their
 * owner goes. Requests become entries of one static scheduler, and a handle cancels its entry by
 * id. ReactiveModule::OnAfterUpdate does the running: it first disposes what dead owners guarded,
 * then goes through the entries in order, and finally compacts the list and takes in what was
 * added meanwhile. The shared state has no lock, so all calls belong on one thread.
 */
#include "platform/reactive/Observable.h"

#include <memory>
#include <vector>

#include "platform/core/StaticState.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

enum class EntryKind { Frame, Timer, NextFrame, Guard };

struct Entry {
    uint64_t id = 0;
    EntryKind kind = EntryKind::Frame;
    Ref<Component> owner;
    int64_t addedFrame = 0;
    bool live = true;
    bool ignoreTimeScale = false;
    float remaining = 0;
    std::function<void(const FrameTime&)> onFrame;
    std::function<void()> action;
    DisposablePtr guarded;  // Guard: disposed when the owner dies
};

struct Scheduler {
    std::vector<Entry> entries;
    std::vector<Entry> added;
    uint64_t nextId = 0;
    // Above zero while callbacks run; Add then uses `added`, because growing `entries` would
    // invalidate the entry being run.
    int running = 0;
    ReactiveModule module;
    Engine* installedOn = nullptr;
    // Bumped at every reset so that handles from an earlier run do nothing.
    uint64_t epoch = 0;
};

Scheduler& Sched() {
    static Scheduler s;
    return s;
}

void EnsureModule() {
    Scheduler& s = Sched();
    Engine* engine = Engine::Current();
    // With no engine yet, nothing is recorded, so the next Add tries again.
    if (!engine || engine == s.installedOn) return;
    s.installedOn = engine;
    if (!engine->FindModule<ReactiveModule>()) engine->AddModule(&s.module);
}

// Only marks the entry. A callback may cancel itself, and erasing it here would destroy the
// function while it runs; Compact removes it later.
void Cancel(uint64_t id) {
    Scheduler& s = Sched();
    for (auto& e : s.entries)
        if (e.id == id) e.live = false;
    for (auto& e : s.added)
        if (e.id == id) e.live = false;
}

class ScheduledHandle final : public IDisposable {
public:
    ScheduledHandle(uint64_t id, uint64_t epoch) : id_(id), epoch_(epoch) {}
    void Dispose() override {
        // Ids start at 1, so 0 marks a spent handle.
        if (id_ == 0) return;
        if (epoch_ == Sched().epoch) Cancel(id_);
        id_ = 0;
    }

private:
    uint64_t id_;
    uint64_t epoch_;
};

DisposablePtr Add(Entry entry) {
    Scheduler& s = Sched();
    EnsureModule();
    entry.id = ++s.nextId;
    entry.addedFrame = Time::FrameCount();
    uint64_t id = entry.id;
    (s.running > 0 ? s.added : s.entries).push_back(std::move(entry));
    return std::make_shared<ScheduledHandle>(id, s.epoch);
}

Entry WithOwner(EntryKind kind, Component* owner) {
    Entry e;
    e.kind = kind;
    if (owner) e.owner = Ref<Component>(owner);
    return e;
}

// Gone: destroyed, or its scene object is being destroyed (it is disabled at the request and
// removed at the end of the frame).
bool OwnerGone(const Entry& e) {
    // An entry that never had an owner is not gone; it lives until it is disposed or finishes.
    if (!e.owner.WasSet()) return false;
    Component* c = e.owner.Get();
    if (!c) return true;
    GameObject* go = c->GetGameObject();
    return go && go->IsDestroying();
}

void Compact() {
    Scheduler& s = Sched();
    size_t out = 0;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (!s.entries[i].live) continue;
        // Live entries slide down in order: [A, dead, B] becomes [A, B], and the freed third slot
        // is cleared below. The test avoids moving an entry onto itself.
        if (out != i) s.entries[out] = std::move(s.entries[i]);
        ++out;
    }
    // Drop what the dead entries held, without giving back the vector's storage.
    for (size_t i = out; i < s.entries.size(); ++i) s.entries[i] = Entry();
    s.entries.resize(out);
    for (auto& e : s.added)
        if (e.live) s.entries.push_back(std::move(e));
    s.added.clear();
}

// Exists for its initialiser, which registers the reset at program start. Clearing installedOn
// makes the next Add look for the module again.
[[maybe_unused]] const bool kResetRegistered = [] {
    StaticState::OnReset([] {
        Scheduler& s = Sched();
        s.entries.clear();
        s.added.clear();
        s.installedOn = nullptr;
        ++s.epoch;
    });
    return true;
}();

}  // namespace

namespace Observable {

DisposablePtr EveryUpdate(Component* owner, std::function<void(const FrameTime&)> onFrame) {
    // An empty callback still yields a handle, so callers can dispose it without a null check.
    if (!onFrame) return MakeDisposable([] {});
    Entry e = WithOwner(EntryKind::Frame, owner);
    e.onFrame = std::move(onFrame);
    return Add(std::move(e));
}

DisposablePtr Timer(float seconds, std::function<void()> action, Component* owner, bool ignoreTimeScale) {
    if (!action) return MakeDisposable([] {});
    Entry e = WithOwner(EntryKind::Timer, owner);
    e.remaining = seconds;
    e.ignoreTimeScale = ignoreTimeScale;
    e.action = std::move(action);
    return Add(std::move(e));
}

DisposablePtr NextFrame(std::function<void()> action, Component* owner) {
    if (!action) return MakeDisposable([] {});
    Entry e = WithOwner(EntryKind::NextFrame, owner);
    e.action = std::move(action);
    return Add(std::move(e));
}

int PendingCount() {
    Scheduler& s = Sched();
    int n = 0;
    for (auto& e : s.entries) n += e.live && e.kind != EntryKind::Guard ? 1 : 0;
    for (auto& e : s.added) n += e.live && e.kind != EntryKind::Guard ? 1 : 0;
    return n;
}

}  // namespace Observable

void AddTo(const DisposablePtr& handle, Component* owner) {
    if (!handle) return;
    if (!owner) return;
    // The guard shares ownership of the handle and keeps it until the owner goes, even if the
    // handle was disposed earlier.
    Entry e = WithOwner(EntryKind::Guard, owner);
    e.guarded = handle;
    Add(std::move(e));
}

void ReactiveModule::OnAfterUpdate() {
    Scheduler& s = Sched();
    const int64_t frame = Time::FrameCount();
    const FrameTime time{Time::DeltaTime(), Time::UnscaledDeltaTime()};
    ++s.running;
    // Guards first, so that nothing bound to a dead owner runs this frame.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = s.entries[i];
        if (e.live && e.kind == EntryKind::Guard && OwnerGone(e)) {
            e.live = false;
            if (DisposablePtr h = std::move(e.guarded)) h->Dispose();
        }
    }
    // Entries added while running wait in `added`, so `entries` neither moves nor grows here.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        Entry& e = s.entries[i];
        if (!e.live) continue;
        if (OwnerGone(e)) {
            e.live = false;
            // Catches guards whose owner was destroyed by a callback earlier in this same pass.
            if (e.kind == EntryKind::Guard && e.guarded) {
                DisposablePtr h = std::move(e.guarded);
                h->Dispose();
            }
            continue;
        }
        // An entry added in frame 10 first runs in frame 11, even if it was added before this
        // update.
        if (e.kind == EntryKind::Guard || e.addedFrame >= frame) continue;
        switch (e.kind) {
            case EntryKind::Frame:
                e.onFrame(time);
                break;
            case EntryKind::Timer:
                // Counting starts the frame after the timer was added: 0.05 s at 0.02 s a frame
                // leaves 0.03, 0.01, then -0.01, and fires on the third. Zero or less fires on the
                // first.
                e.remaining -= e.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
                if (e.remaining <= 0) {
                    // Marked dead before the call, so PendingCount no longer includes it inside
                    // the action. Moving the action out lets its captures go as soon as it
                    // returns.
                    e.live = false;
                    std::function<void()> action = std::move(e.action);
                    action();
                }
                break;
            case EntryKind::NextFrame: {
                e.live = false;
                std::function<void()> action = std::move(e.action);
                action();
                break;
            }
            default:
                break;
        }
    }
    --s.running;
    // Must follow the loops, since it moves entries they hold references to.
    Compact();
}
