#pragma once
// The delivery of one item popped from an AssetPool. The item may come at once or on a later
// frame (when its asset is still loading); listeners added after it came receive it at once,
// so a listener added right after Pop never misses it. Null is delivered when no item could
// be made (no references, a failed load). A pop with auto-create off on an empty pool never
// delivers.
#include <functional>

#include "platform/core/Event.h"
#include "platform/scene/GameObject.h"

class AssetPoolCallback {
public:
    using Listener = std::function<void(GameObject*)>;

    void AddListener(Listener listener);
    // Delivers the item to the current and future listeners; later calls are ignored.
    void Invoke(GameObject* item);

    bool Delivered() const { return delivered_; }
    // The delivered item while it stands.
    GameObject* Item() const { return item_.Get(); }
    int ListenerCount() const { return listeners_.Count(); }

private:
    Event<GameObject*> listeners_;
    Ref<GameObject> item_;
    bool delivered_ = false;
};
