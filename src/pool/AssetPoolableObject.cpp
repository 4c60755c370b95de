/*
 * Links an item to the pool that made it, so it can be given back, or destroyed once that pool is
 * gone.
 */
#include "pool/AssetPoolableObject.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "pool/AssetPool.h"

void AssetPoolableObject::Initialize(AssetPool* pool) { _cachedPool = Ref<AssetPool>(pool); }

void AssetPoolableObject::ReturnToPool() {
    if (AssetPool* pool = Pool()) {
        pool->Push(GetGameObject());
        return;
    }
    Log::Warning("The pool of " + Name() + " is gone: destroying it");
    Destroy(GetGameObject());
}
