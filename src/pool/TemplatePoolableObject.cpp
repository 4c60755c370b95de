/*
 * Links an item to its pool through a Ref; when that reference comes back null, ReturnToPool
 * destroys the object instead of pushing it, so no orphan stays behind.
 */
#include "pool/TemplatePoolableObject.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "pool/TemplatePool.h"

void TemplatePoolableObject::Initialize(TemplatePool* pool) { _cachedPool = Ref<TemplatePool>(pool); }

TemplatePool* TemplatePoolableObject::Pool() const { return _cachedPool.Get(); }

void TemplatePoolableObject::ReturnToPool() {
    if (TemplatePool* pool = Pool()) {
        pool->Push(GetGameObject());
        return;
    }
    Log::Warning("The pool of " + Name() + " is gone: destroying it");
    Destroy(GetGameObject());
}
