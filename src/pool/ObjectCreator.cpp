/*
 * Makes an object by popping it from the pool named after its template or by instantiating it
 * directly, then resets its transform on request. The manager lookup is cached in one reference
 * that all callers share.
 */
#include "pool/ObjectCreator.h"

#include "pool/PoolManager.h"
#include "pool/TemplatePool.h"

namespace {
Ref<PoolManager>& CachedManager() {
    static Ref<PoolManager> cached;
    return cached;
}
}  // namespace

PoolManager* ObjectCreator::PoolManagerInstance() {
    Ref<PoolManager>& cached = CachedManager();
    if (!cached) cached = Ref<PoolManager>(PoolManager::Instance());
    return cached.Get();
}

GameObject* ObjectCreator::CreateObject(const TemplateRef& original, Transform* anchor, bool shouldUsePool,
                                        bool shouldReset) {
    GameObject* obj = nullptr;
    if (shouldUsePool) {
        PoolManager* manager = PoolManagerInstance();
        // The pool path does not fall back to a direct instantiate: without a manager or a usable
        // pool the result is null.
        TemplatePool* pool = manager ? manager->GetTemplatePool(original.name, {original}) : nullptr;
        obj = pool ? pool->Pop(nullptr) : nullptr;
        if (obj) obj->GetTransform()->SetParent(anchor, true);
    } else {
        obj = ::Instantiate(original, anchor);
    }
    if (obj && shouldReset) {
        Transform* t = obj->GetTransform();
        t->SetLocalPosition(Vector3(0, 0, 0));
        t->SetLocalScale(Vector3(1, 1, 1));
        t->SetRotation(Quat::Identity);
    }
    return obj;
}
