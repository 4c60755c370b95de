#pragma once
// The little stage the shop shows an item on: its own camera (rendering into the preview's
// offscreen target), the place where the item's model stands, and the effect played when an
// item is bought. One template per item type; the shop's preview creates it far from the level.
#include "core/Enums.h"
#include "platform/reactive/Disposable.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"
#include "platform/ui/UiEvent.h"

class Camera;
class ParticleSystem;

class ShopScreenScene : public Component {
public:
    ::ItemType itemType = ::ItemType::None;
    Ref<Camera> camera;
    float penVelocity = 0.1f;  // a setting; nothing reads it
    Ref<ParticleSystem> openPenEffect;
    Ref<Transform> objectTransform;
    int currentlayer = 0;  // a setting; nothing reads it
    CompositeDisposable penDisposable;
    Ref<GameObject> currentObject;
    TemplateRef objectTemplate;  // the model CreateButton places (a debug operation)
    // Raised with each model placed: the stage's own dressing (authored wiring) hooks in here.
    UiEvent<GameObject*> onPenPlaced;

    ::ItemType ItemType() const { return itemType; }
    Camera* CurrentCamera() const { return camera.Get(); }

    // Replaces the model by an instance of `itemTemplate` at objectTransform (its child).
    // `isNewObject` changes nothing.
    void SetPen(const TemplateRef& itemTemplate, bool isNewObject);
    void PlayOpenEffect();
    void Clear();
    void CreateButton();

    void OnDestroy() override;
};
