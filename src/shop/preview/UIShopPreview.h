#pragma once
// The shop's live 3D preview: a preview scene (ShopScreenScene) far from the level, whose camera
// renders into an offscreen target twice the size of the preview's rectangle, shown in a raw
// image. It shows the equipped (or default) item of the type asked for, follows equipping, and
// is rebuilt one frame after it is enabled and after each ShowPreview (the requests of one frame
// build one scene: the latest). At most one scene and one target are live; both go when the
// preview is disabled.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/reactive/Disposable.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

class RawImage;
class RectTransform;
class ShopScreenScene;
class StatisticsManager;

class UIShopPreview : public Component {
public:
    // A preview scene template and the item type its ShopScreenScene previews.
    struct SceneTemplate {
        ItemType itemType = ItemType::None;
        TemplateRef scene;
    };
    // Where every preview scene stands: far from the level and from the UI.
    static inline const Vector3 ScenePosition{1000, 1000, -1000};

    Ref<RawImage> rawImage;
    Ref<RectTransform> rectTransform;
    std::vector<SceneTemplate> shopScreenSceneTemplates;

    // The live preview scene, or null.
    ShopScreenScene* GetShopScreenScene() const { return _previewScene.Get(); }
    const RenderTexturePtr& CurrentRenderTexture() const { return _currentRenderTexture; }
    ItemType CurrentPreviewItemType() const { return _currentPreviewItemType; }

    // Shows the equipped item of the type from the next frame on; nothing changes when no
    // scene template previews the type.
    void ShowPreview(ItemType itemTypePreview);

    // The render target's size for a rectangle: twice each side (truncated), at least 1 × 1.
    static void TargetSizeFor(float width, float height, int& targetWidth, int& targetHeight);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    const SceneTemplate* FindTemplate(ItemType itemType) const;
    void EnableStep();
    void ShowStep(TemplateRef scene);
    void MakeRenderTarget();
    void ReleaseSceneAndTarget();
    void BuildScene(const TemplateRef& scene);
    void PlaceCurrentItem();
    bool TryGetItemTemplate(const std::string& itemKey, ItemType itemType, TemplateRef& out) const;
    void OnItemEquipped(ItemType itemType, const std::string& itemKey);

    Ref<ShopScreenScene> _previewScene;
    RenderTexturePtr _currentRenderTexture;
    DisposablePtr _createSceneDisposable;
    Ref<StatisticsManager> _cachedShopEquippedItems;  // its equipped-items record
    ItemType _currentPreviewItemType = ItemType::MazeParts;
};
