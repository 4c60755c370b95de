/*
 * Keeps a stock of items made from randomly chosen references. Pop takes the front item or has one
 * made for the caller, while Reset and Fill request items for the stock. Both ways go through
 * Create, which prepares the item, and differ in the deliver callback: one hands out, the other
 * appends.
 */
#include "pool/AssetPool.h"

#include <algorithm>

#include "pool/AssetPoolableObject.h"
#include "util/ArrayExtention.h"

void AssetPool::Initialize(const std::string& ident, const PoolSettings& poolSettings,
                           std::vector<AssetReference> references) {
    SetIdentifier(ident);
    SetSettings(poolSettings);
    _assets.References() = std::move(references);
    StartPacing();
    if (settings.Prewarm()) Reset();
}

std::shared_ptr<AssetPoolCallback> AssetPool::Pop(Transform* parent) {
    auto callback = std::make_shared<AssetPoolCallback>();
    DropDeadFront();
    if (_objects.Empty()) {
        if (!settings.AutoCreate()) return callback;
        Write("Auto create item");
        Ref<AssetPool> self(this);
        Ref<Transform> parentRef(parent);
        // The load may finish on a later frame, when pool or parent could be gone, so both are
        // held as Refs; the captured shared_ptr keeps the callback alive until then.
        Create([self, callback, parentRef](GameObject* item) {
            AssetPool* pool = self.Get();
            if (item && pool) pool->HandOut(item, parentRef.Get());
            callback->Invoke(item);
        });
        return callback;
    }
    GameObject* item = TakeFront();
    HandOut(item, parent);
    callback->Invoke(item);
    return callback;
}

void AssetPool::Reset() {
    // Fixed before the loop, as a request may be delivered at once and change the counts. MinItems
    // 5 with Count 2 and 1 pending gives 2 requests; zero or less gives none.
    int missing = settings.MinItems() - Count() - _pending;
    for (int i = 0; i < missing; ++i) RequestForList();
    while (Count() > settings.Threshold()) DestroyFront();
    Write("Prewarm/Reset");
}

void AssetPool::Fill(int periods) {
    for (int n = std::min(periods, settings.MinItems() - Count() - _pending); n > 0; --n) {
        Write("Below MinItems: Adding item");
        RequestForList();
    }
}

void AssetPool::RequestForList() {
    // Counted before Create, which can deliver inside the call and lower the count again.
    ++_pending;
    // Runs only while the pool stands (its container drops the request with it).
    Create([this](GameObject* item) {
        --_pending;
        if (item) Append(item);
    });
}

void AssetPool::Create(std::function<void(GameObject*)> deliver) {
    if (References().empty()) {
        deliver(nullptr);
        return;
    }
    AssetReference reference = ArrayExtention::RandomObject(References());
    Ref<AssetPool> self(this);
    _assets.LoadAndSpawn(reference, [self, deliver](GameObject* instance) {
        AssetPool* pool = self.Get();
        if (instance && pool) {
            AssetPoolableObject* poolable = instance->GetComponent<AssetPoolableObject>();
            if (!poolable) poolable = instance->AddComponent<AssetPoolableObject>();
            poolable->Initialize(pool);
            instance->GetTransform()->SetParent(pool->GetTransform(), true);
            if (pool->settings.AutoEnableDisable()) instance->SetActive(false);
        }
        deliver(instance);
    });
}

void AssetPool::OnDestroy() {
    ScenePool::OnDestroy();
    // Instances handed out stay; the loads of this pool end with it.
    _assets.ReleaseAll();
    _pending = 0;
}
