#pragma once
// Asynchronous loading of packaged assets by reference.
//
//   AssetLoadHandle handle = AssetLoader::LoadAsync(AssetReference("Crate"));
//   AssetLoader::OnCompleted(handle, [](const AssetLoadHandle& h) {
//       if (h.Status() == AssetLoadStatus::Succeeded) AssetLoader::Instantiate(h);
//   });
//
// A load requested during a frame completes at the start of the Update phase of a later frame,
// on the main thread (the loader plugs itself into the current engine as a module). Completion
// callbacks added to a finished load run at once. Each load holds the asset until its handle is
// released; instances made from a handle are tracked until ReleaseInstance or their
// destruction. Keys that would leave the content root or name a remote catalogue are refused;
// the loadable assets are the registered templates. A new engine run starts with no loads.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/assets/AssetReference.h"

class GameObject;
class Transform;

enum class AssetLoadStatus { None, Loading, Succeeded, Failed };

const char* AssetLoadStatusName(AssetLoadStatus status);

// Names one load. A copy names the same load; once released, every copy reads as invalid.
class AssetLoadHandle {
public:
    AssetLoadHandle() = default;

    uint64_t Id() const { return id_; }
    bool IsValid() const;
    AssetLoadStatus Status() const;  // None when invalid
    bool IsDone() const;             // succeeded or failed
    const std::string& Key() const;  // empty when invalid

    bool operator==(const AssetLoadHandle& other) const { return id_ == other.id_; }
    bool operator!=(const AssetLoadHandle& other) const { return id_ != other.id_; }

private:
    friend class AssetLoader;
    explicit AssetLoadHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class AssetLoader {
public:
    using CompletedHandler = std::function<void(const AssetLoadHandle&)>;

    // Starts loading the asset; the handle reads Loading until a later frame.
    static AssetLoadHandle LoadAsync(const AssetReference& reference);
    // Runs `handler` when the load has finished (at once if it already has). Nothing runs for
    // an invalid handle or for a handle released before its load finished; handlers waiting
    // on one load all run, even when an earlier one releases the handle.
    static void OnCompleted(const AssetLoadHandle& handle, CompletedHandler handler);

    // An instance of a successfully loaded asset under `parent` (at the root when null); null
    // (with an error line) when the handle is invalid or its load has not succeeded.
    static GameObject* Instantiate(const AssetLoadHandle& handle, Transform* parent = nullptr);
    // Forgets an instance made by Instantiate and destroys it if it still stands. False (and
    // nothing destroyed) for objects the loader did not make.
    static bool ReleaseInstance(GameObject* instance);
    // Ends the load: the handle and its copies become invalid and the asset is no longer held
    // by it. Releasing an invalid handle does nothing.
    static void Release(const AssetLoadHandle& handle);
    static bool IsValid(const AssetLoadHandle& handle);

    // Bookkeeping, for diagnostics and tests.
    static int HandleCount();                      // valid handles
    static int HoldCount(const std::string& key);  // valid handles of one asset
    static int PendingCount();                     // loads not finished yet
    static int InstanceCount();                    // tracked instances
    static bool IsTrackedInstance(const GameObject* instance);

    // Finishes the loads requested before the current frame. The engine module calls it.
    static void CompletePending();
};
