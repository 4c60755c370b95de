/*
 * Builds the chunk map in two passes over the same level list: the first instantiates one shape
 * per level under the layout, the second colours each shape by status and places markers. The
 * layout is rebuilt between the passes because a marker copies its shape's x position and sits
 * under a separate transform. Shapes and list entries are paired by index, so levelShapes must be
 * empty when Initialize starts.
 */
#include "progress/MiniMap.h"

#include "core/GameSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

void MiniMapSettings::Deserialize(const Json& j, JsonReader& r) {
    r.Read(j, "defaultShape", defaultShape);
    r.Read(j, "completeColor", completeColor);
    r.Read(j, "currentColor", currentColor);
    r.Read(j, "skipColor", skipColor);
    r.Read(j, "completeMarker", completeMarker);
    r.Read(j, "bonusMarker", bonusMarker);
    r.Read(j, "giftMarker", giftMarker);
}

void MiniMap::Initialize(const MiniMapLevelSettings& settings) {
    MiniMapSettings* look = mapSettings ? mapSettings : MiniMapSettings::Instance();
    // Without a chunk sprite the whole icon object is switched off.
    if (Image* icon = mapIcon.Get()) {
        if (settings.mapIconSprite)
            icon->sprite = settings.mapIconSprite;
        else
            icon->GetGameObject()->SetActive(false);
    }
    RectTransform* layout = layoutTransform.Get();
    if (!layout) return;
    for (size_t i = 0; i < settings.elementSettings.size(); ++i) {
        GameObject* shape = Instantiate(look->DefaultShape(), layout->GetTransform());
        if (shape) levelShapes.push_back(Ref<GameObject>(shape));
    }
    // Rebuilding now gives the new shapes their positions; markers placed before this would copy x
    // values from before the layout ran.
    if (auto* group = layout->GetGameObject()->GetComponent<HorizontalLayoutGroup>()) group->RebuildImmediate();

    for (size_t i = 0; i < settings.elementSettings.size() && i < levelShapes.size(); ++i) {
        GameObject* shape = levelShapes[i].Get();
        if (!shape) continue;
        const MiniMapLevelInfo& info = settings.elementSettings[i];
        Image* image = shape->GetComponent<Image>();
        RectTransform* rect = shape->GetComponent<RectTransform>();
        switch (info.status) {
            case Status::None:
                if (info.isBonus) PlaceMarker(look->BonusMarker(), rect);
                break;
            case Status::Complete:
                if (image) image->SetColor(look->CompleteColor());
                if (info.isBonus) PlaceMarker(look->CompleteMarker(), rect);
                break;
            // A failed level gets no marker, even when it is a bonus level.
            case Status::Failed:
                if (image) image->SetColor(look->SkipColor());
                break;
            case Status::Current:
                if (image) image->SetColor(look->CurrentColor());
                if (rect) rect->SetSizeWithCurrentAnchors(1, 48);
                break;
        }
    }
}

void MiniMap::PlaceMarker(const TemplateRef& marker, RectTransform* shape) {
    RectTransform* markers = markersTransform.Get();
    if (!markers || marker.IsEmpty()) return;
    GameObject* instance = Instantiate(marker, markers->GetTransform());
    if (!instance || !shape) return;
    // Only x follows the shape: one at (96, 12) gives a marker at (96, 0).
    if (auto* rect = instance->GetComponent<RectTransform>())
        rect->SetAnchoredPosition({shape->AnchoredPosition().x, 0});
}
