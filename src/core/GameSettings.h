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
    // Overwrites only the fields whose keys are present. Called again on the same object, it
    // therefore leaves earlier loaded values in place for missing keys, not the code defaults.
    void Deserialize(const Json& json, JsonReader& reader) override;

    float TimeBetweenShot() const { return timeBetweenShot; }
    int FireBallCost() const { return fireBallCost; }
    int StartCoinsValue() const { return startCoinsValue; }
    int RewardCoinsOnLevel() const { return rewardCoinsOnLevel; }
    int CoinCollectValue() const { return coinCollectValue; }
    float ScrollTime() const { return scrollTime; }
    // Templates and the curve are returned by reference to the live field: a caller that keeps the
    // reference sees later changes, and must not outlive this object.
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

    // Each number's range is beside it; content/settings/GameSettings.json values outside it
    // are refused with an error naming the field, and the default is kept.
    float timeBetweenShot = 0.3f;  // seconds, 0..5
    int fireBallCost = 10;         // 0..1000000
    int startCoinsValue = 100;     // 0..1000000000
    int rewardCoinsOnLevel = 125;  // 0..1000000
    int coinCollectValue = 5;      // 0..1000000
    float scrollTime = 0.5f;       // seconds, 0..5
    TemplateRef vfxScroll;
    bool isEnableCannonRotate = false;
    int cannonShotsCount = 5;    // 1..100
    float minAngle = 75;         // degrees, 0..180
    float maxAngle = 115;        // degrees, 0..180
    float hitScaleDiff = 0.05f;  // 0..1
    TemplateRef cannonBall;
    TemplateRef fireBall;
    int cutCascades = 5;                     // 0..16
    float explodeForce = 1000;               // 0..1000000
    int destroyScale = 2;                    // 0..100
    float meshDisappearenceDuration = 0.1f;  // seconds, 0..10
    float meshDisappearenceDelay = 2;        // seconds, 0..60
    TemplateRef fxCollisionWithBlocks;
    TemplateRef fxAmmoCollect;
    TemplateRef fxCoinCollect;
    TemplateRef trajectoryTemplate;
    AnimationCurve alphaCurve;
    TemplateRef announcerTemplate;
    float scaleDuration = 0;  // seconds, 0..10
    Ease scaleEaseType = Ease::Linear;
    float moveOffset = 0;    // world units, -100..100
    float moveDelay = 0;     // seconds, 0..10
    float moveDuration = 0;  // seconds, 0..10
    Ease moveEaseType = Ease::Linear;
    float fadeDelay = 0;     // seconds, 0..10
    float fadeDuration = 0;  // seconds, 0..10
    Ease fadeEase = Ease::Linear;
};

// Reads an easing by name ("Linear", "OutQuad", ...).
bool ReadEase(const Json& json, const char* key, Ease& out, JsonReader& reader);
// Reads a designer curve: a list of keys [{"time", "value", "inTangent", "outTangent"}].
bool ReadCurve(const Json& json, const char* key, AnimationCurve& out, JsonReader& reader);
