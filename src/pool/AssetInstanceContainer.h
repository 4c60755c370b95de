#pragma once
// Loads assets by reference, spawns instances of them and keeps the books: the live instances
// made from each reference and the load handle of each. When the last tracked instance of a
// reference is destroyed, its load is released. AssetPool keeps its assets with one.
#include <functional>
#include <map>
#include <vector>

#include "platform/assets/AssetLoader.h"
#include "platform/assets/AssetReference.h"
#include "platform/scene/GameObject.h"

class AssetInstanceContainer : public Object {
public:
    // Receives the new instance, or null when none came (failed load, failed instantiation).
    using SpawnHandler = std::function<void(GameObject*)>;

    AssetInstanceContainer() = default;
    // Releases the loads still held.
    ~AssetInstanceContainer() override;

    std::vector<AssetReference>& References() { return _references; }
    const std::vector<AssetReference>& References() const { return _references; }

    // Loads and spawns a randomly chosen reference; the instance is not handed anywhere.
    void CreateAsset();
    // Loads the asset (a load of it still held is reused, never duplicated) and, once it has
    // loaded, spawns an instance with no parent. The handler runs at once when the asset is
    // already loaded, else on a later frame; it never runs once the container is gone.
    void LoadAndSpawn(const AssetReference& reference, SpawnHandler onSpawned);
    // Spawns an instance from the load held for the reference; null when none has succeeded.
    void SpawnFromLoadedReference(const AssetReference& reference, SpawnHandler onSpawned);
    // The release step, run when an instance made here is destroyed: releases the instance,
    // forgets it, and when it was the reference's last one logs "Removed all <key>" and
    // releases the reference's load.
    void Remove(const AssetReference& reference, GameObject* instance);
    // Releases every load held and forgets every instance (which stay in the scene).
    void ReleaseAll();

    int SpawnedCount(const AssetReference& reference) const;
    bool HasLoadHandle(const AssetReference& reference) const;
    AssetLoadHandle LoadHandle(const AssetReference& reference) const;
    const std::map<AssetReference, std::vector<Ref<GameObject>>>& SpawnedAssets() const { return _spawnedAssets; }
    const std::map<AssetReference, AssetLoadHandle>& LoadHandles() const { return _loadHandles; }

private:
    void DropHandle(const AssetReference& reference, const AssetLoadHandle& handle);

    std::vector<AssetReference> _references;
    std::map<AssetReference, std::vector<Ref<GameObject>>> _spawnedAssets;
    std::map<AssetReference, AssetLoadHandle> _loadHandles;
};
