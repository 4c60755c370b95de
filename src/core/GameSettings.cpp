/*
 * Fills the game settings from JSON, field by field, with helpers for the two kinds the reader is
 * not asked to read directly: easing names and animation curves. Both helpers return false for an
 * absent key without logging, and report a bad value through the reader. Deserialize ignores their
 * results, so one bad entry does not stop the fields after it from being read.
 */
#include "core/GameSettings.h"

bool ReadEase(const Json& json, const char* key, Ease& out, JsonReader& reader) {
    std::string name;
    if (!json.is_object() || !json.contains(key)) return false;
    // The name is read into a local string first, so a value that is not text never reaches the
    // easing lookup.
    if (!reader.Read(json, key, name)) return false;
    if (!EaseFromName(name, out)) {
        reader.Error(key, "is not an easing name (\"Linear\", \"OutQuad\", ...)");
        return false;
    }
    return true;
}

bool ReadCurve(const Json& json, const char* key, AnimationCurve& out, JsonReader& reader) {
    if (!json.is_object() || !json.contains(key)) return false;
    const Json& keys = json[key];
    if (!keys.is_array()) {
        reader.Error(key, "must be a list of curve keys");
        return false;
    }
    // Keys are gathered here and assigned to the output only at the end, so a fault part way keeps
    // the old curve: with a valid first key and the number 5 as the second, an error is reported
    // and the first key is dropped too. An empty list is accepted and gives a curve without keys.
    std::vector<Keyframe> frames;
    for (const Json& k : keys) {
        Keyframe f;
        if (!k.is_object()) {
            reader.Error(key, "must be a list of curve keys");
            return false;
        }
        reader.Read(k, "time", f.time);
        reader.Read(k, "value", f.value);
        reader.Read(k, "inTangent", f.inTangent);
        reader.Read(k, "outTangent", f.outTangent);
        frames.push_back(f);
    }
    out = AnimationCurve(std::move(frames));
    return true;
}

void GameSettings::Deserialize(const Json& j, JsonReader& r) {
    r.Read(j, "timeBetweenShot", timeBetweenShot, 0, 5);
    r.Read(j, "fireBallCost", fireBallCost, 0, 1000000);
    r.Read(j, "startCoinsValue", startCoinsValue, 0, 1000000000);
    r.Read(j, "rewardCoinsOnLevel", rewardCoinsOnLevel, 0, 1000000);
    r.Read(j, "coinCollectValue", coinCollectValue, 0, 1000000);
    r.Read(j, "scrollTime", scrollTime, 0, 5);
    r.Read(j, "vfxScroll", vfxScroll);
    r.Read(j, "isEnableCannonRotate", isEnableCannonRotate);
    // The lower bound is 1, not 0 as for the other counts and costs.
    r.Read(j, "cannonShotsCount", cannonShotsCount, 1, 100);
    r.Read(j, "minAngle", minAngle, 0, 180);
    r.Read(j, "maxAngle", maxAngle, 0, 180);
    r.Read(j, "hitScaleDiff", hitScaleDiff, 0, 1);
    r.Read(j, "cannonBall", cannonBall);
    r.Read(j, "fireBall", fireBall);
    r.Read(j, "cutCascades", cutCascades, 0, 16);
    r.Read(j, "explodeForce", explodeForce, 0, 1000000);
    r.Read(j, "destroyScale", destroyScale, 0, 100);
    r.Read(j, "meshDisappearenceDuration", meshDisappearenceDuration, 0, 10);
    r.Read(j, "meshDisappearenceDelay", meshDisappearenceDelay, 0, 60);
    r.Read(j, "fxCollisionWithBlocks", fxCollisionWithBlocks);
    r.Read(j, "fxAmmoCollect", fxAmmoCollect);
    r.Read(j, "fxCoinCollect", fxCoinCollect);
    r.Read(j, "trajectoryTemplate", trajectoryTemplate);
    ReadCurve(j, "alphaCurve", alphaCurve, r);
    r.Read(j, "announcerTemplate", announcerTemplate);
    r.Read(j, "scaleDuration", scaleDuration, 0, 10);
    ReadEase(j, "scaleEaseType", scaleEaseType, r);
    // The two trailing numbers are the allowed minimum and maximum; this offset may be negative,
    // unlike the durations and delays around it.
    r.Read(j, "moveOffset", moveOffset, -100, 100);
    r.Read(j, "moveDelay", moveDelay, 0, 10);
    r.Read(j, "moveDuration", moveDuration, 0, 10);
    ReadEase(j, "moveEaseType", moveEaseType, r);
    r.Read(j, "fadeDelay", fadeDelay, 0, 10);
    r.Read(j, "fadeDuration", fadeDuration, 0, 10);
    ReadEase(j, "fadeEase", fadeEase, r);
}
