/*
 * Fills the settings from JSON, one key per field. Plain values go straight through the
 * JsonReader, while easings and the curve need the two helpers here, which check the shape of the
 * entry and report a bad one. A missing key is no error: the field keeps what it held.
 */
#include "core/GameSettings.h"

// False means no easing was read, either because the key is absent, which is silent, or because
// the entry is bad. Callers that must tell the two apart have to look at the reader's errors.
bool ReadEase(const Json& json, const char* key, Ease& out, JsonReader& reader) {
    std::string name;
    if (!json.is_object() || !json.contains(key)) return false;
    if (!reader.Read(json, key, name)) return false;
    if (!EaseFromName(name, out)) {
        reader.Error(key, "is not an easing name (\"Linear\", \"OutQuad\", ...)");
        return false;
    }
    return true;
}

// Keys are gathered in a local list and `out` is replaced only at the end, so one entry that is
// not an object rejects the whole curve and leaves the old one. An empty list is accepted and
// gives a curve without keys.
bool ReadCurve(const Json& json, const char* key, AnimationCurve& out, JsonReader& reader) {
    if (!json.is_object() || !json.contains(key)) return false;
    const Json& keys = json[key];
    if (!keys.is_array()) {
        reader.Error(key, "must be a list of curve keys");
        return false;
    }
    std::vector<Keyframe> frames;
    for (const Json& k : keys) {
        // A key may leave out fields, which then keep the Keyframe defaults: {"time": 1, "value":
        // 0} sets those two and leaves both tangents alone.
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

// Results are ignored on purpose of order: no entry depends on another, and a bad one does not
// stop those after it. The key strings are the content file's format, spelling included, so
// renaming one makes existing files fall back to the default.
void GameSettings::Deserialize(const Json& j, JsonReader& r) {
    r.Read(j, "timeBetweenShot", timeBetweenShot);
    r.Read(j, "fireBallCost", fireBallCost);
    r.Read(j, "startCoinsValue", startCoinsValue);
    r.Read(j, "rewardCoinsOnLevel", rewardCoinsOnLevel);
    r.Read(j, "coinCollectValue", coinCollectValue);
    r.Read(j, "scrollTime", scrollTime);
    r.Read(j, "vfxScroll", vfxScroll);
    r.Read(j, "isEnableCannonRotate", isEnableCannonRotate);
    r.Read(j, "cannonShotsCount", cannonShotsCount);
    r.Read(j, "minAngle", minAngle);
    r.Read(j, "maxAngle", maxAngle);
    r.Read(j, "hitScaleDiff", hitScaleDiff);
    r.Read(j, "cannonBall", cannonBall);
    r.Read(j, "fireBall", fireBall);
    r.Read(j, "cutCascades", cutCascades);
    r.Read(j, "explodeForce", explodeForce);
    r.Read(j, "destroyScale", destroyScale);
    r.Read(j, "meshDisappearenceDuration", meshDisappearenceDuration);
    r.Read(j, "meshDisappearenceDelay", meshDisappearenceDelay);
    r.Read(j, "fxCollisionWithBlocks", fxCollisionWithBlocks);
    r.Read(j, "fxAmmoCollect", fxAmmoCollect);
    r.Read(j, "fxCoinCollect", fxCoinCollect);
    r.Read(j, "trajectoryTemplate", trajectoryTemplate);
    ReadCurve(j, "alphaCurve", alphaCurve, r);
    r.Read(j, "announcerTemplate", announcerTemplate);
    r.Read(j, "scaleDuration", scaleDuration);
    ReadEase(j, "scaleEaseType", scaleEaseType, r);
    r.Read(j, "moveOffset", moveOffset);
    r.Read(j, "moveDelay", moveDelay);
    r.Read(j, "moveDuration", moveDuration);
    ReadEase(j, "moveEaseType", moveEaseType, r);
    r.Read(j, "fadeDelay", fadeDelay);
    r.Read(j, "fadeDuration", fadeDuration);
    ReadEase(j, "fadeEase", fadeEase, r);
}
