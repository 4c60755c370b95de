#pragma once
// Marks a scene object as an item of a TemplatePool and sends it back there. Derive from it to
// react to "OnBeforePush" / "OnAfterPop".
#include "platform/scene/Component.h"
#include "pool/IPoolable.h"

class TemplatePool;

class TemplatePoolableObject : public Component, public IConcretePoolableComponent<TemplatePool> {
public:
    void Initialize(TemplatePool* pool) override;
    // Pushes its own object into its pool; with no pool left the object is destroyed.
    void ReturnToPool() override;
    void OnBeforePush() override {}
    void OnAfterPop() override {}

    TemplatePool* Pool() const;

private:
    Ref<TemplatePool> _cachedPool;
};
