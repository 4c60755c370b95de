/*
 * Keeps one Record per unreleased load in a map keyed by the handle's id, and settles it as
 * Succeeded or Failed in a later frame. LoadAsync creates the record and plugs a static module
 * into the current engine; that module's OnBeforeUpdate calls CompletePending, which settles the
 * waiting records and runs their handlers. A handle holds just an id, so its queries look the
 * record up again and an erased one reads as invalid. The records, the tracked instances and the
 * pending count share one static State, emptied when StaticState resets.
 */
#include "platform/assets/AssetLoader.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"

namespace {

class AssetLoaderModule : public EngineModule {
public:
    void OnBeforeUpdate() override { AssetLoader::CompletePending(); }
};

struct Record {
    std::string key;
    AssetLoadStatus status = AssetLoadStatus::Loading;
    // Time::FrameCount() at the request; CompletePending settles the record only once the current
    // frame is past it.
    int64_t requestFrame = 0;
    std::vector<AssetLoader::CompletedHandler> handlers;
};

// The Ref tells whether the object still stands. The raw address is only compared, never followed.
struct Instance {
    Ref<GameObject> object;
    const GameObject* raw;
    uint64_t handle;
};

// Invariant: pending equals the number of records whose status is Loading. LoadAsync raises it,
// CompletePending and Release lower it. CompletePending returns early on zero, so a count that is
// too low would leave loads unfinished.
struct State {
    std::map<uint64_t, Record> records;
    std::vector<Instance> instances;
    std::vector<uint64_t> scratch;
    uint64_t nextId = 0;
    int pending = 0;
    Engine* attachedTo = nullptr;
};

// The module outlives every engine, so an engine that still lists it never calls freed memory.
AssetLoaderModule& Module() {
    static AssetLoaderModule module;
    return module;
}

// Registers the reset once, on first use. The reset leaves nextId running, so a handle kept from
// an earlier engine run cannot match a load of the new one.
State& Get() {
    static State* state = [] {
        static State s;
        StaticState::OnReset([] {
            // Runs while a new engine starts: the engine that is still current (if any) is the
            // previous one.
            if (s.attachedTo && s.attachedTo == Engine::Current()) s.attachedTo->RemoveModule(&Module());
            s.records.clear();
            s.instances.clear();
            s.pending = 0;
            s.attachedTo = nullptr;
        });
        return &s;
    }();
    return *state;
}

// Without a current engine nothing is attached, and the request just waits in the map; a later
// LoadAsync made under an engine attaches the module and so gets the older loads settled too.
void EnsureAttached() {
    State& s = Get();
    Engine* engine = Engine::Current();
    if (!engine || s.attachedTo == engine) return;
    if (!engine->FindModule<AssetLoaderModule>()) engine->AddModule(&Module());
    s.attachedTo = engine;
}

Record* Find(uint64_t id) {
    if (id == 0) return nullptr;
    State& s = Get();
    auto it = s.records.find(id);
    return it == s.records.end() ? nullptr : &it->second;
}

// Compacts the list in place and keeps its order: live entries move down over dead ones, then the
// tail is cut off. With entries 1 and 2 of five dead, entries 3 and 4 move to 1 and 2 and the size
// becomes 3.
void PruneDeadInstances() {
    auto& list = Get().instances;
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].object) continue;
        if (out != i) list[out] = std::move(list[i]);
        ++out;
    }
    list.resize(out);
}

}  // namespace

const char* AssetLoadStatusName(AssetLoadStatus status) {
    switch (status) {
        case AssetLoadStatus::None:
            return "None";
        case AssetLoadStatus::Loading:
            return "Loading";
        case AssetLoadStatus::Succeeded:
            return "Succeeded";
        case AssetLoadStatus::Failed:
            return "Failed";
    }
    return "None";
}

bool AssetLoadHandle::IsValid() const { return AssetLoader::IsValid(*this); }

AssetLoadStatus AssetLoadHandle::Status() const {
    const Record* r = Find(id_);
    return r ? r->status : AssetLoadStatus::None;
}

bool AssetLoadHandle::IsDone() const {
    AssetLoadStatus st = Status();
    return st == AssetLoadStatus::Succeeded || st == AssetLoadStatus::Failed;
}

// The reference points into the record, so it lasts only until the load is released or the state
// is reset.
const std::string& AssetLoadHandle::Key() const {
    static const std::string none;
    const Record* r = Find(id_);
    return r ? r->key : none;
}

// A refused key still gets a record and a handle: it reads Loading at first and fails in
// CompletePending, so waiting handlers hear of it. Ids start at 1, which leaves 0 for the default
// handle that Find turns away.
AssetLoadHandle AssetLoader::LoadAsync(const AssetReference& reference) {
    State& s = Get();
    EnsureAttached();
    if (!reference.RuntimeKeyIsValid())
        Log::Error("Asset key \"" + reference.key + "\" refused: not a key of the packaged content");
    uint64_t id = ++s.nextId;
    Record& r = s.records[id];
    r.key = reference.key;
    r.requestFrame = Time::FrameCount();
    ++s.pending;
    return AssetLoadHandle(id);
}

void AssetLoader::OnCompleted(const AssetLoadHandle& handle, CompletedHandler handler) {
    Record* r = Find(handle.Id());
    if (!r || !handler) return;
    if (r->status == AssetLoadStatus::Loading) {
        r->handlers.push_back(std::move(handler));
        return;
    }
    handler(handle);
}

// Works in two passes, because handlers may add or erase records and must not do so during the
// walk over the map. A load requested in frame 7 is passed over while the count is 7 and settled
// at 8 or later; one requested by a handler therefore waits for another frame.
void AssetLoader::CompletePending() {
    State& s = Get();
    if (s.pending == 0) return;
    int64_t frame = Time::FrameCount();
    s.scratch.clear();
    for (auto& [id, r] : s.records)
        if (r.status == AssetLoadStatus::Loading && r.requestFrame < frame) s.scratch.push_back(id);
    // Handlers may load, release or instantiate: look every record up again. They never
    // complete loads themselves, so the scratch list stays put.
    for (size_t i = 0; i < s.scratch.size(); ++i) {
        uint64_t id = s.scratch[i];
        Record* r = Find(id);
        if (!r || r->status != AssetLoadStatus::Loading) continue;
        // The count and the status change before the handlers run. A handler that releases this
        // handle then finds it no longer Loading, and Release does not lower pending a second
        // time.
        --s.pending;
        // LoadAsync has already logged a refused key, so only a missing template gets an error
        // line here.
        bool safe = AssetReference(r->key).RuntimeKeyIsValid();
        bool ok = safe && Templates::Exists(r->key);
        if (safe && !ok) Log::Error("Asset \"" + r->key + "\" is not in the packaged content");
        r->status = ok ? AssetLoadStatus::Succeeded : AssetLoadStatus::Failed;
        std::vector<CompletedHandler> handlers;
        // Swapped out of the record because a handler may release the handle, which erases the
        // record and would destroy the functions while they run.
        handlers.swap(r->handlers);
        AssetLoadHandle handle(id);
        // Every waiting handler hears of the outcome, even when an earlier one released the
        // handle (it then reads as invalid).
        for (auto& h : handlers) h(handle);
    }
    s.scratch.clear();
}

GameObject* AssetLoader::Instantiate(const AssetLoadHandle& handle, Transform* parent) {
    Record* r = Find(handle.Id());
    if (!r) {
        Log::Error("Cannot instantiate from an invalid asset handle");
        return nullptr;
    }
    if (r->status != AssetLoadStatus::Succeeded) {
        Log::Error("Cannot instantiate \"" + r->key + "\": its load has " +
                   (r->status == AssetLoadStatus::Loading ? "not finished" : "failed"));
        return nullptr;
    }
    std::string key = r->key;  // the builder may load more and move the records
    GameObject* instance = ::Instantiate(TemplateRef(key), parent);
    if (!instance) return nullptr;
    State& s = Get();
    // Dead entries are dropped only when the next push would reallocate. With 8 slots full and 3
    // of them dead, pruning leaves 5 and the new entry fits without growth.
    if (s.instances.size() == s.instances.capacity()) PruneDeadInstances();
    s.instances.push_back({Ref<GameObject>(instance), instance, handle.Id()});
    return instance;
}

bool AssetLoader::ReleaseInstance(GameObject* instance) {
    if (!instance) return false;
    auto& list = Get().instances;
    for (size_t i = 0; i < list.size(); ++i) {
        // Only live entries are compared: a freed object's address may be reused.
        if (list[i].raw != instance || !list[i].object) continue;
        // The entry goes before Destroy is called, so the loader has stopped tracking the object
        // by then. One that is already being destroyed is not destroyed again, but the result is
        // still true.
        list.erase(list.begin() + static_cast<long>(i));
        if (!instance->IsDestroying()) Destroy(instance);
        return true;
    }
    return false;
}

// Erasing a record that is still Loading drops its waiting handlers without running them.
// Instances already made from the handle stay tracked.
void AssetLoader::Release(const AssetLoadHandle& handle) {
    State& s = Get();
    auto it = s.records.find(handle.Id());
    if (it == s.records.end()) return;
    if (it->second.status == AssetLoadStatus::Loading) --s.pending;
    s.records.erase(it);
}

bool AssetLoader::IsValid(const AssetLoadHandle& handle) { return Find(handle.Id()) != nullptr; }

int AssetLoader::HandleCount() { return static_cast<int>(Get().records.size()); }

// Loading and failed records count too, as long as their handles are not released.
int AssetLoader::HoldCount(const std::string& key) {
    int n = 0;
    for (const auto& [id, r] : Get().records) n += r.key == key ? 1 : 0;
    return n;
}

int AssetLoader::PendingCount() { return Get().pending; }

// Entries of destroyed objects linger until PruneDeadInstances runs, so the list can be longer
// than this count.
int AssetLoader::InstanceCount() {
    int n = 0;
    for (const Instance& i : Get().instances) n += i.object ? 1 : 0;
    return n;
}

bool AssetLoader::IsTrackedInstance(const GameObject* instance) {
    if (!instance) return false;
    for (const Instance& i : Get().instances)
        if (i.raw == instance && i.object) return true;
    return false;
}
