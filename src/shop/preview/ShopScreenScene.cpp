/*
 * Keeps at most one model on the stage by clearing the old one before each placement; a swap also
 * wipes the open effect, so PlayOpenEffect has to come after SetPen to be seen.
 */
#include "shop/preview/ShopScreenScene.h"

#include "platform/core/Trace.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void ShopScreenScene::SetPen(const TemplateRef& itemTemplate, bool isNewObject) {
    (void)isNewObject;
    Clear();
    if (ParticleSystem* effect = openPenEffect.Get()) effect->Clear(true);
    // Without an objectTransform the model becomes a child of the stage's own transform.
    Transform* at = objectTransform.Get();
    if (!at) at = GetTransform();
    GameObject* model = Instantiate(itemTemplate, at, at->Position(), at->Rotation());
    currentObject = Ref<GameObject>(model);
    // When no model results, the stage stays empty and listeners hear nothing.
    if (model) onPenPlaced.Invoke(model);
    if (Trace::Enabled())
        TraceEvent("shop_preview_model").Field("template", itemTemplate.name).Field("placed", model != nullptr);
}

void ShopScreenScene::PlayOpenEffect() {
    if (ParticleSystem* effect = openPenEffect.Get()) {
        effect->Play(true);
        if (Trace::Enabled()) TraceEvent("shop_preview_open_effect");
    }
}

void ShopScreenScene::Clear() {
    penDisposable.Clear();
    if (GameObject* model = currentObject.Get()) Destroy(model);
    // Emptied so a second Clear finds nothing to destroy.
    currentObject = Ref<GameObject>();
}

void ShopScreenScene::CreateButton() { SetPen(objectTemplate, false); }

void ShopScreenScene::OnDestroy() { penDisposable.Clear(); }
