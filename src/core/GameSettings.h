#pragma once
// The game's global tuning values, loaded from content/settings/GameSettings.json. Every
// property returns its field unchanged; fields absent from the file keep the code defaults.
#include "core/AssetSingleton.h"
#include "platform/math/AnimationCurve.h"
#include "platform/scene/Template.h"
#include "platform/tween/Ease.h"

class GameSettings : public AssetSingleton<GameSettings> {
public:
    static constexpr bool kReloadInPlace = true;  // plain values: a saved file applies at once
    void Deserialize(const Json& json, JsonReader& reader) override;

    float TimeBetweenShot() const { return timeBetweenShot; }
    int FireBallCost() const { return fireBallCost; }
    int StartCoinsValue() const { return startCoinsValue; }
    int RewardCoinsOnLevel() const { return rewardCoinsOnLevel; }
    int CoinCollectValue() const { return coinCollectValue; }
    float ScrollTime() const { return scrollTime; }
    const TemplateRef& VfxScroll() const { return vfxScroll; }
    bool IsEnableCannonRotate() const { return isEnableCannonRotate; }
    int CannonShotsCount() const { return cannonShotsCount; }
    float MINAngle() const { return minAngle; }
    float MAXAngle() const { return maxAngle; }
    float HitScaleDiff() const { return hitScaleDiff; }
    const TemplateRef& CannonBall() const { return cannonBall; }
    const TemplateRef& FireBall() const { return fireBall; }
    int CutCascades() const { return cutCascades; }
    float ExplodeForce() const { return explodeForce; }
    int DestroyScale() const { return destroyScale; }
    float MeshDisappearenceDuration() const { return meshDisappearenceDuration; }
    float MeshDisappearenceDelay() const { return meshDisappearenceDelay; }
    const TemplateRef& FxCollisionWithBlocks() const { return fxCollisionWithBlocks; }
    const TemplateRef& FXAmmoCollect() const { return fxAmmoCollect; }
    const TemplateRef& FXCoinCollect() const { return fxCoinCollect; }
    const TemplateRef& TrajectoryTemplate() const { return trajectoryTemplate; }
    const AnimationCurve& AlphaCurve() const { return alphaCurve; }
    const TemplateRef& AnnouncerTemplate() const { return announcerTemplate; }
    float ScaleDuration() const { return scaleDuration; }
    Ease ScaleEaseType() const { return scaleEaseType; }
    float MoveOffset() const { return moveOffset; }
    float MoveDelay() const { return moveDelay; }
    float MoveDuration() const { return moveDuration; }
    Ease MoveEaseType() const { return moveEaseType; }
    float FadeDelay() const { return fadeDelay; }
    float FadeDuration() const { return fadeDuration; }
    Ease FadeEase() const { return fadeEase; }

    float timeBetweenShot = 0.3f;
    int fireBallCost = 10;
    int startCoinsValue = 100;
    int rewardCoinsOnLevel = 125;
    int coinCollectValue = 5;
    float scrollTime = 0.5f;
    TemplateRef vfxScroll;
    bool isEnableCannonRotate = false;
    int cannonShotsCount = 5;
    float minAngle = 75;
    float maxAngle = 115;
    float hitScaleDiff = 0.05f;
    TemplateRef cannonBall;
    TemplateRef fireBall;
    int cutCascades = 5;
    float explodeForce = 1000;
    int destroyScale = 2;
    float meshDisappearenceDuration = 0.1f;
    float meshDisappearenceDelay = 2;
    TemplateRef fxCollisionWithBlocks;
    TemplateRef fxAmmoCollect;
    TemplateRef fxCoinCollect;
    TemplateRef trajectoryTemplate;
    AnimationCurve alphaCurve;
    TemplateRef announcerTemplate;
    float scaleDuration = 0;
    Ease scaleEaseType = Ease::Linear;
    float moveOffset = 0;
    float moveDelay = 0;
    float moveDuration = 0;
    Ease moveEaseType = Ease::Linear;
    float fadeDelay = 0;
    float fadeDuration = 0;
    Ease fadeEase = Ease::Linear;
};

// Reads an easing by name ("Linear", "OutQuad", ...).
bool ReadEase(const Json& json, const char* key, Ease& out, JsonReader& reader);
// Reads a designer curve: a list of keys [{"time", "value", "inTangent", "outTangent"}].
bool ReadCurve(const Json& json, const char* key, AnimationCurve& out, JsonReader& reader);
