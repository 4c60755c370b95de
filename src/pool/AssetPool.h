#pragma once
// A pool of scene objects instantiated from loadable assets. New items arrive asynchronously
// (when their asset has loaded), so Pop returns a callback through which the item comes.
// Prewarm and fill count the items still loading: they never request more than are missing
// and never wait inside a frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetReference.h"
#include "pool/AssetInstanceContainer.h"
#include "pool/AssetPoolCallback.h"
#include "pool/ScenePool.h"

class AssetPool : public ScenePool {
public:
    std::vector<AssetReference>& References() { return _assets.References(); }
    const std::vector<AssetReference>& References() const { return _assets.References(); }

    void Initialize(const std::string& ident, const PoolSettings& poolSettings, std::vector<AssetReference> references);

    // The longest-waiting item at once, or (empty pool, auto-create on) a new one when its
    // asset has loaded. With auto-create off an empty pool's callback never delivers.
    std::shared_ptr<AssetPoolCallback> Pop(Transform* parent = nullptr);
    // Requests the items missing to minItems (minus those still loading), then trims to
    // threshold.
    void Reset() override;

    // Items requested for the pool that have not arrived yet.
    int PendingCount() const { return _pending; }
    // Instances made from the reference that still stand (pooled or handed out).
    int SpawnedCount(const AssetReference& reference) const { return _assets.SpawnedCount(reference); }
    const AssetInstanceContainer& Assets() const { return _assets; }
    AssetInstanceContainer& Assets() { return _assets; }

    // The release step run when an instance made here is destroyed.
    void Remove(const AssetReference& reference, GameObject* instance) { _assets.Remove(reference, instance); }

    void OnDestroy() override;

protected:
    void Fill(int periods) override;

private:
    // Makes one item; `deliver` receives it (already a deactivated child of the pool) or null.
    void Create(std::function<void(GameObject*)> deliver);
    void RequestForList();

    AssetInstanceContainer _assets;
    int _pending = 0;
};
