/*
 * Turns asset references into scene objects, keeping one load handle and one list of instances per
 * reference. A request waits for its load, spawns from the stored handle and hooks the instance's
 * destruction, which leads back to Remove. Both callbacks hold the container through a Ref, since
 * loads and instances can outlive it.
 */
#include "pool/AssetInstanceContainer.h"

#include "platform/core/Log.h"
#include "pool/NotifyOnDestroy.h"
#include "util/ArrayExtention.h"

AssetInstanceContainer::~AssetInstanceContainer() { ReleaseAll(); }

void AssetInstanceContainer::CreateAsset() {
    if (_references.empty()) return;
    LoadAndSpawn(ArrayExtention::RandomObject(_references), [](GameObject*) {});
}

// Requests made for one reference while it is still loading share the handle, but each adds its
// own completion callback: three calls start one load and ask for three instances. If that load
// fails, each handler gets null.
void AssetInstanceContainer::LoadAndSpawn(const AssetReference& reference, SpawnHandler onSpawned) {
    AssetLoadHandle handle;
    auto it = _loadHandles.find(reference);
    if (it != _loadHandles.end() && it->second.IsValid()) {
        // Loading again and replacing the stored handle would leave the older load held for
        // ever; one load per reference serves every instance.
        handle = it->second;
    } else {
        handle = AssetLoader::LoadAsync(reference);
        _loadHandles[reference] = handle;
    }
    Ref<AssetInstanceContainer> self(this);
    AssetLoader::OnCompleted(handle, [self, reference, onSpawned](const AssetLoadHandle& done) {
        AssetInstanceContainer* container = self.Get();
        if (!container) return;
        if (done.Status() != AssetLoadStatus::Succeeded) {
            container->DropHandle(reference, done);
            if (onSpawned) onSpawned(nullptr);
            return;
        }
        container->SpawnFromLoadedReference(reference, onSpawned);
    });
}

// Looks the handle up again rather than taking it from the caller, because the entry may have been
// released meanwhile; the handler then gets null.
void AssetInstanceContainer::SpawnFromLoadedReference(const AssetReference& reference, SpawnHandler onSpawned) {
    GameObject* instance = nullptr;
    auto it = _loadHandles.find(reference);
    if (it != _loadHandles.end() && it->second.Status() == AssetLoadStatus::Succeeded)
        instance = AssetLoader::Instantiate(it->second, nullptr);
    if (instance) {
        _spawnedAssets[reference].push_back(Ref<GameObject>(instance));
        NotifyOnDestroy* notifier = instance->AddComponent<NotifyOnDestroy>();
        notifier->SetSourceAsset(reference);
        Ref<AssetInstanceContainer> self(this);
        // The instance has to be released even when the container is gone; only the bookkeeping is
        // skipped then.
        notifier->Destroyed.Subscribe([self](AssetReference source, NotifyOnDestroy* who) {
            GameObject* gone = who->GetGameObject();
            if (AssetInstanceContainer* container = self.Get())
                container->Remove(source, gone);
            else
                AssetLoader::ReleaseInstance(gone);
        });
    }
    if (onSpawned) onSpawned(instance);
}

// The instance is released before the lookup, so one that outlived ReleaseAll still gets its
// release though its list is gone. With [A, gone, B], removing A leaves [B] and keeps the load;
// removing B then releases it.
void AssetInstanceContainer::Remove(const AssetReference& reference, GameObject* instance) {
    AssetLoader::ReleaseInstance(instance);
    auto it = _spawnedAssets.find(reference);
    if (it == _spawnedAssets.end()) return;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == instance) {
            list.erase(list.begin() + static_cast<long>(i));
            break;
        }
    // Entries of objects already gone do not keep the load alive.
    for (size_t i = list.size(); i-- > 0;)
        if (!list[i]) list.erase(list.begin() + static_cast<long>(i));
    if (!list.empty()) return;
    _spawnedAssets.erase(it);
    Log::Info("Removed all " + reference.key);
    auto h = _loadHandles.find(reference);
    if (h != _loadHandles.end()) {
        if (h->second.IsValid()) AssetLoader::Release(h->second);
        _loadHandles.erase(h);
    }
}

void AssetInstanceContainer::ReleaseAll() {
    for (auto& [reference, handle] : _loadHandles)
        if (handle.IsValid()) AssetLoader::Release(handle);
    _loadHandles.clear();
    _spawnedAssets.clear();
}

// Counts only entries whose object still stands: [live, gone, live] gives 2.
int AssetInstanceContainer::SpawnedCount(const AssetReference& reference) const {
    auto it = _spawnedAssets.find(reference);
    if (it == _spawnedAssets.end()) return 0;
    int n = 0;
    for (const auto& r : it->second) n += r ? 1 : 0;
    return n;
}

bool AssetInstanceContainer::HasLoadHandle(const AssetReference& reference) const {
    return _loadHandles.count(reference) > 0;
}

AssetLoadHandle AssetInstanceContainer::LoadHandle(const AssetReference& reference) const {
    auto it = _loadHandles.find(reference);
    return it == _loadHandles.end() ? AssetLoadHandle() : it->second;
}

// Several requests can report the same failed load. The first drops the handle; the comparison
// stops a later one from dropping a newer load that a handler started for the reference in
// between.
void AssetInstanceContainer::DropHandle(const AssetReference& reference, const AssetLoadHandle& handle) {
    auto it = _loadHandles.find(reference);
    if (it == _loadHandles.end() || it->second != handle) return;
    if (it->second.IsValid()) AssetLoader::Release(it->second);
    _loadHandles.erase(it);
}
