#pragma once
// Tells whoever made an object from an asset that the object is being destroyed.
#include "platform/assets/AssetReference.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

class NotifyOnDestroy : public Component {
public:
    // The asset the object was made from, and the notifier.
    Event<AssetReference, NotifyOnDestroy*> Destroyed;

    const AssetReference& SourceAsset() const { return sourceAsset_; }
    void SetSourceAsset(AssetReference value) { sourceAsset_ = std::move(value); }

    void OnDestroy() override;

private:
    AssetReference sourceAsset_;
};
