#pragma once
// Marks a scene object as an item of an AssetPool and sends it back there. Derive from it to
// react to "OnBeforePush" / "OnAfterPop".
#include "platform/scene/Component.h"
#include "pool/IPoolable.h"

class AssetPool;

class AssetPoolableObject : public Component, public IConcretePoolableComponent<AssetPool> {
public:
    void Initialize(AssetPool* pool) override;
    // Pushes its own object into its pool; with no pool left the object is destroyed.
    void ReturnToPool() override;
    void OnBeforePush() override {}
    void OnAfterPop() override {}

    AssetPool* Pool() const { return _cachedPool.Get(); }

private:
    Ref<AssetPool> _cachedPool;
};
