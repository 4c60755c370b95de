/*
 * Holds listeners until the item comes, then serves later ones directly.
 */
#include "pool/AssetPoolCallback.h"

void AssetPoolCallback::AddListener(Listener listener) {
    if (!listener) return;
    if (delivered_) {
        listener(item_.Get());
        return;
    }
    listeners_.Subscribe(std::move(listener));
}

void AssetPoolCallback::Invoke(GameObject* item) {
    if (delivered_) return;
    // Set first, so a nested Invoke from a listener does nothing.
    delivered_ = true;
    item_ = Ref<GameObject>(item);
    listeners_.Raise(item);
    listeners_.Clear();
}
