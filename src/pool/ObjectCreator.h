#pragma once
// Creates objects from templates, through the template pools or directly.
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"

class PoolManager;

class ObjectCreator {
public:
    // The pool manager, cached on first read (and found again once it is gone).
    static PoolManager* PoolManagerInstance();

    // With `shouldUsePool`, pops (no parent) from the template pool named after the template
    // and re-parents the object under `anchor`, keeping its world placement; otherwise
    // instantiates the template under `anchor`. With `shouldReset` the object then gets local
    // position 0, local scale 1 and world rotation identity. Null when nothing was made.
    static GameObject* CreateObject(const TemplateRef& original, Transform* anchor, bool shouldUsePool,
                                    bool shouldReset);

    // The same, returning the object's component of type T (or null).
    template <class T>
    static T* CreateObject(const TemplateRef& original, Transform* anchor, bool shouldUsePool, bool shouldReset) {
        GameObject* obj = CreateObject(original, anchor, shouldUsePool, shouldReset);
        return obj ? obj->GetComponent<T>() : nullptr;
    }

    // A fresh copy of the template (objects are copied through their templates), as its
    // component of type T; null when it has none.
    template <class T>
    static T* Create(const TemplateRef& original, Transform* parent = nullptr) {
        GameObject* obj = ::Instantiate(original, parent);
        return obj ? obj->GetComponent<T>() : nullptr;
    }
};
