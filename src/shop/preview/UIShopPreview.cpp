#include "shop/preview/UIShopPreview.h"

#include <cmath>

#include "platform/core/Trace.h"
#include "platform/reactive/Observable.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "progress/StatisticsManager.h"
#include "shop/ShopEquippedItems.h"
#include "shop/ShopItemBase.h"
#include "shop/ShopManager.h"
#include "shop/preview/ShopScreenScene.h"

namespace {
int TwiceTruncated(float size) {
    // NaN and negative sizes give the smallest target; huge ones stay within int.
    if (!(size > 0)) return 1;
    double twice = 2.0 * std::trunc(static_cast<double>(size));
    if (twice < 1) return 1;
    if (twice > 16384) return 16384;
    return static_cast<int>(twice);
}
}  // namespace

void UIShopPreview::TargetSizeFor(float width, float height, int& targetWidth, int& targetHeight) {
    targetWidth = TwiceTruncated(width);
    targetHeight = TwiceTruncated(height);
}

void UIShopPreview::Awake() {
    _cachedShopEquippedItems = Ref<StatisticsManager>(StatisticsManager::Instance());
    ShopEquippedItems::OnItemEquipped().Subscribe(this, &UIShopPreview::OnItemEquipped);
    // Until the first scene is built the image has nothing to show (not a white square).
    if (RawImage* image = rawImage.Get(); image && !image->renderTarget && !image->texture) image->SetEnabled(false);
}

void UIShopPreview::OnDestroy() {
    ShopEquippedItems::OnItemEquipped().Unsubscribe(this);
    DisposeAndReset(_createSceneDisposable);
    ReleaseSceneAndTarget();
}

void UIShopPreview::OnEnable() {
    _createSceneDisposable = Observable::NextFrame([this] { EnableStep(); }, this);
}

void UIShopPreview::OnDisable() {
    DisposeAndReset(_createSceneDisposable);
    ReleaseSceneAndTarget();
}

const UIShopPreview::SceneTemplate* UIShopPreview::FindTemplate(ItemType itemType) const {
    for (const SceneTemplate& t : shopScreenSceneTemplates)
        if (t.itemType == itemType) return &t;
    return nullptr;
}

void UIShopPreview::ShowPreview(ItemType itemTypePreview) {
    _currentPreviewItemType = itemTypePreview;
    const SceneTemplate* found = FindTemplate(itemTypePreview);
    if (!found) return;
    TemplateRef scene = found->scene;
    // Requests of one frame make one scene: the latest. (Letting an earlier step run instead
    // could build the scene of one type around the item of another.)
    DisposeAndReset(_createSceneDisposable);
    _createSceneDisposable = Observable::NextFrame([this, scene] { ShowStep(scene); }, this);
}

void UIShopPreview::EnableStep() {
    if (!IsActiveAndEnabled()) return;
    ReleaseSceneAndTarget();  // normally nothing is left by now; never two of either
    MakeRenderTarget();
    const SceneTemplate* found = FindTemplate(_currentPreviewItemType);
    if (!found) return;
    BuildScene(found->scene);
}

void UIShopPreview::ShowStep(TemplateRef scene) {
    DisposeAndReset(_createSceneDisposable);
    // Switched off meanwhile (an equip while the shop is hidden): the enable step builds the
    // scene of the latest type when it is switched on again.
    if (!IsActiveAndEnabled()) return;
    ReleaseSceneAndTarget();
    MakeRenderTarget();
    BuildScene(scene);
}

void UIShopPreview::MakeRenderTarget() {
    Vector2 size = rectTransform ? rectTransform->Size() : Vector2(0, 0);
    int width = 1, height = 1;
    TargetSizeFor(size.x, size.y, width, height);
    // A 24-bit depth buffer and 4 samples of anti-aliasing.
    _currentRenderTexture = std::make_shared<RenderTexture>(width, height, 4, true);
}

void UIShopPreview::ReleaseSceneAndTarget() {
    ShopScreenScene* scene = _previewScene.Get();
    if (_currentRenderTexture) {
        // Nothing may keep drawing from or into a target once it is gone.
        if (RawImage* image = rawImage.Get(); image && image->renderTarget == _currentRenderTexture.get()) {
            image->renderTarget = nullptr;
            image->SetEnabled(false);
        }
        if (Camera* cam = scene ? scene->CurrentCamera() : nullptr;
            cam && cam->targetTexture == _currentRenderTexture.get())
            cam->targetTexture = nullptr;
        _currentRenderTexture.reset();
    }
    if (scene) {
        scene->Clear();
        Destroy(scene->GetGameObject());
    }
    _previewScene = Ref<ShopScreenScene>();
}

void UIShopPreview::BuildScene(const TemplateRef& sceneTemplate) {
    GameObject* object = Instantiate(sceneTemplate, nullptr);
    ShopScreenScene* scene = object ? object->GetComponent<ShopScreenScene>() : nullptr;
    if (!scene) {
        if (object) {
            Log::Warning("Shop preview: the template '" + sceneTemplate.name + "' has no ShopScreenScene");
            Destroy(object);
        }
        return;
    }
    object->GetTransform()->SetPosition(ScenePosition);
    _previewScene = Ref<ShopScreenScene>(scene);
    if (Camera* cam = scene->CurrentCamera()) {
        cam->targetTexture = _currentRenderTexture.get();
        if (RawImage* image = rawImage.Get()) {
            image->renderTarget = _currentRenderTexture.get();
            image->texture.reset();
            image->SetEnabled(true);
        }
    }
    if (Trace::Enabled())
        TraceEvent("shop_preview")
            .Field("type", ToString(_currentPreviewItemType))
            .Field("width", _currentRenderTexture ? _currentRenderTexture->Width() : 0)
            .Field("height", _currentRenderTexture ? _currentRenderTexture->Height() : 0);
    PlaceCurrentItem();
}

bool UIShopPreview::TryGetItemTemplate(const std::string& itemKey, ItemType itemType, TemplateRef& out) const {
    ShopManager* shop = ShopManager::Instance();
    ShopItemBase* item = nullptr;
    if (!shop || !shop->TryGetCurrentOrDefaultShopItem(itemKey, itemType, item) || !item) return false;
    out = item->PreviewTemplate();
    return true;
}

void UIShopPreview::PlaceCurrentItem() {
    ShopScreenScene* scene = _previewScene.Get();
    if (!scene) return;
    // The scene's own type: a type without a scene of its own never puts its item on another's.
    ItemType type = scene->ItemType();
    std::string key;
    if (StatisticsManager* stats = _cachedShopEquippedItems.Get())
        stats->CurrentShopEquippedItems().TryGetEquippedItem(type, key);
    TemplateRef model;
    if (TryGetItemTemplate(key, type, model)) scene->SetPen(model, false);
}

void UIShopPreview::OnItemEquipped(ItemType itemType, const std::string& itemKey) {
    ShopScreenScene* scene = _previewScene.Get();
    TemplateRef model;
    if (scene && scene->ItemType() == itemType && TryGetItemTemplate(itemKey, itemType, model)) {
        scene->SetPen(model, false);
        return;
    }
    ShowPreview(itemType);
}
