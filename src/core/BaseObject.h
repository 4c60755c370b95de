#pragma once
// Component bases that cache their transform, rectangle transform or rigid body on first use.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseObject : public Component {
public:
    Transform* CachedTransform() {
        if (!cachedTransform) cachedTransform = Ref<Transform>(GetTransform());
        return cachedTransform.Get();
    }

protected:
    Ref<Transform> cachedTransform;
};
