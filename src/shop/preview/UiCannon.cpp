/*
 * Turns an object with named child images into a cannon picture and dresses it in a skin. AttachTo
 * comes first: it finds the children and connects the shape to a progress bar. Initialize can then
 * run again for each new skin, replacing the sprites and recolouring the backdrop.
 */
#include "shop/preview/UiCannon.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "shop/preview/UiCannonSettings.h"
#include "ui/UIProgressBar.h"

void UiCannon::Initialize(const UiCannonSettings* cannonSettings) {
    if (!cannonSettings) return;
    if (Image* image = cannonBase.Get()) image->sprite = cannonSettings->CannonBase();
    if (Image* image = cannonShape.Get()) image->sprite = cannonSettings->CannonShape();
    if (Image* image = cannonBackShape.Get()) image->sprite = cannonSettings->CannonBackShape();
    if (Graphic* halo = backdrop.Get()) {
        // The first call stores the backdrop's colour before overwriting it. When a skin with its
        // own backdrop is followed by one whose alpha is 0, the authored colour comes back instead
        // of the previous skin's.
        if (!backdropAuthored_) {
            authoredBackdrop_ = halo->color;
            backdropAuthored_ = true;
        }
        halo->color = cannonSettings->backdrop.a > 0 ? cannonSettings->backdrop : authoredBackdrop_;
    }
}

UiCannon* UiCannon::AttachTo(GameObject* root) {
    if (!root) return nullptr;
    auto image = [root](const char* name) {
        Transform* t = root->GetTransform()->Find(name);
        Image* found = t ? t->GetGameObject()->GetComponent<Image>() : nullptr;
        if (!found) Log::Warning(std::string("UiCannon '") + root->Name() + "' has no image '" + name + "'");
        return found;
    };
    UiCannon* cannon = root->AddComponent<UiCannon>();
    cannon->cannonBackShape = Ref<Image>(image("BackShape"));
    cannon->cannonShape = Ref<Image>(image("Shape"));
    cannon->cannonBase = Ref<Image>(image("Base"));
    if (Transform* halo = root->GetTransform()->Find("Halo"))
        cannon->backdrop = Ref<Graphic>(halo->GetGameObject()->GetComponent<Graphic>());
    UIProgressBar* bar = root->AddComponent<UIProgressBar>();
    bar->minFill = 0;
    bar->maxFill = 1;
    bar->fillTime = 1;
    // Without a "Shape" child the progress bar is still added, but it gets no image to fill.
    if (Image* shape = cannon->cannonShape.Get()) {
        shape->type = Image::Type::Filled;
        shape->fillMethod = Image::FillMethod::Vertical;
        bar->progressBar = Ref<Image>(shape);
    }
    cannon->cannonProgress = Ref<UIProgressBar>(bar);
    return cannon;
}
