#pragma once
// Component bases that cache their transform, rectangle transform or rigid body on first use.
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

class BaseObject : public Component {
public:
    Transform* CachedTransform() {
        if (!cachedTransform) cachedTransform = Ref<Transform>(GetTransform());
        return cachedTransform.Get();
    }

protected:
    Ref<Transform> cachedTransform;
};

class BaseUIObject : public BaseObject {
public:
    RectTransform* CachedRectTransform() {
        if (!cachedRectTransform) cachedRectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
        return cachedRectTransform.Get();
    }

protected:
    Ref<RectTransform> cachedRectTransform;
};

// Base of the older family of tween animation components.
class ExtendedComponent : public Component {
public:
    Transform* CachedTransform() {
        if (!cachedTransform) cachedTransform = Ref<Transform>(GetTransform());
        return cachedTransform.Get();
    }
    // The rigid body on the object, else among its children, else among its parents.
    virtual Rigidbody* CachedRigidbody() {
        if (!cachedRigidbody) {
            GameObject* o = GetGameObject();
            Rigidbody* body = o->GetComponent<Rigidbody>();
            if (!body) body = o->GetComponentInChildren<Rigidbody>(true);
            if (!body) body = o->GetComponentInParent<Rigidbody>();
            cachedRigidbody = Ref<Rigidbody>(body);
        }
        return cachedRigidbody.Get();
    }
    // The object's rectangle transform when its transform is one (a UI object), else null.
    RectTransform* GetRectTransform() {
        if (!rectTransform) rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
        return rectTransform.Get();
    }

protected:
    Ref<Transform> cachedTransform;
    Ref<Rigidbody> cachedRigidbody;
    Ref<RectTransform> rectTransform;
};
