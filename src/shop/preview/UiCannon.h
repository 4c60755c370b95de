#pragma once
// The flat picture of a cannon skin: its back shape, its shape (filled by the progress bar as
// the skin comes closer) and its base, with the progress bar that fills it.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class GameObject;
class Graphic;
class Image;
class UIProgressBar;
class UiCannonSettings;

class UiCannon : public Component {
public:
    Ref<Image> cannonBase;
    Ref<Image> cannonShape;
    Ref<Image> cannonBackShape;
    Ref<UIProgressBar> cannonProgress;
    Ref<Graphic> backdrop;  // optional: the round backdrop behind the picture ("Halo")

    UIProgressBar* ProgressBar() const { return cannonProgress.Get(); }

    // Shows the skin's pictures; null settings leave the pictures as they are.
    void Initialize(const UiCannonSettings* cannonSettings);

    // Makes `root` a UI cannon from its children "BackShape", "Shape" and "Base" (images that
    // cover it): the shape fills from the bottom by a progress bar from 0 to 1. A child
    // "Halo" becomes the backdrop.
    static UiCannon* AttachTo(GameObject* root);

private:
    Color authoredBackdrop_;
    bool backdropAuthored_ = false;
};
