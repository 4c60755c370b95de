#pragma once
// The chunk map on the game screen: one shape per level of the current chunk, coloured by
// status, with markers over bonus levels.
#include <memory>
#include <vector>

#include "core/AssetSingleton.h"
#include "core/Enums.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Template.h"

struct Sprite;
class Image;
class RectTransform;

struct MiniMapLevelInfo {
    Status status = Status::None;
    bool isBonus = false;
    MiniMapLevelInfo() = default;
    MiniMapLevelInfo(Status s, bool bonus) : status(s), isBonus(bonus) {}
    Status GetStatus() const { return status; }
    bool IsBonus() const { return isBonus; }
};

struct MiniMapLevelSettings {
    std::shared_ptr<Sprite> mapIconSprite;
    std::vector<MiniMapLevelInfo> elementSettings;
    const std::vector<MiniMapLevelInfo>& ElementSettings() const { return elementSettings; }
};

// The chunk map's look: the level shape, the status colours and the marker templates.
class MiniMapSettings : public AssetSingleton<MiniMapSettings> {
public:
    static constexpr bool kReloadInPlace = true;  // plain values: a saved file applies at once
    void Deserialize(const Json& json, JsonReader& reader) override;

    TemplateRef defaultShape;
    Color completeColor{0.35f, 0.82f, 0.45f, 1};
    Color currentColor{1.0f, 0.80f, 0.25f, 1};
    Color skipColor{0.93f, 0.36f, 0.36f, 1};
    TemplateRef completeMarker;
    TemplateRef bonusMarker;
    TemplateRef giftMarker;

    const TemplateRef& DefaultShape() const { return defaultShape; }
    const Color& CompleteColor() const { return completeColor; }
    const Color& CurrentColor() const { return currentColor; }
    const Color& SkipColor() const { return skipColor; }
    const TemplateRef& CompleteMarker() const { return completeMarker; }
    const TemplateRef& BonusMarker() const { return bonusMarker; }
    const TemplateRef& GiftMarker() const { return giftMarker; }
};

class MiniMap : public Component {
public:
    Ref<RectTransform> layoutTransform;
    Ref<RectTransform> markersTransform;
    Ref<Image> mapIcon;
    MiniMapSettings* mapSettings = nullptr;  // the loaded asset when null
    std::vector<Ref<GameObject>> levelShapes;

    void Initialize(const MiniMapLevelSettings& settings);

private:
    void PlaceMarker(const TemplateRef& marker, RectTransform* shape);
};
