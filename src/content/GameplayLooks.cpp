/*
 * Fills the look settings of blocks, turtle, balls, cannons and pickups from JSON and answers
 * lookups by block type and cannon name. Deserialize writes over the values the object already
 * holds, so an absent section keeps them, and it passes faults to the reader while it carries on
 * with the rest. Block and CannonByName return references and fall back to a stand-by look for
 * unknown input, so callers need not handle a miss.
 */
#include "content/GameplayLooks.h"

namespace {
// The limits are checked after reading, on whatever out then holds: a size of -2 is reported and
// becomes 1, and so does a health of 0. A missing key leaves the block as it was; a value that is
// not an object is reported and skipped.
void ReadBlock(const Json& json, const char* key, BlockLook& out, JsonReader& reader) {
    if (!json.is_object() || !json.contains(key)) return;
    const Json& b = json[key];
    if (!b.is_object()) {
        reader.Error(key, "must be an object with \"size\", \"health\" and \"color\"");
        return;
    }
    reader.Read(b, "size", out.size);
    reader.Read(b, "health", out.health);
    reader.Read(b, "color", out.color);
    if (out.size <= 0) {
        reader.Error(std::string(key) + ".size", "must be positive");
        out.size = 1;
    }
    if (out.health < 1) {
        reader.Error(std::string(key) + ".health", "must be at least 1");
        out.health = 1;
    }
}
}  // namespace

const BlockLook& GameplayLooks::Block(CubeType type) const {
    switch (type) {
        case CubeType::Medium:
            return medium;
        case CubeType::Large:
            return large;
        case CubeType::Extra:
            return extra;
        // Small ends up here too, along with values that have no case of their own.
        default:
            return small;
    }
}

void GameplayLooks::Deserialize(const Json& j, JsonReader& r) {
    if (j.contains("blocks") && j["blocks"].is_object()) {
        const Json& b = j["blocks"];
        ReadBlock(b, "Small", small, r);
        ReadBlock(b, "Medium", medium, r);
        ReadBlock(b, "Large", large, r);
        ReadBlock(b, "Extra", extra, r);
        r.Read(b, "labelSize", blockLabelSize);
    }
    r.Read(j, "labelColor", labelColor);
    r.Read(j, "labelOutlineColor", labelOutlineColor);
    r.Read(j, "labelOutlineWidth", labelOutlineWidth);
    if (j.contains("turtle") && j["turtle"].is_object()) {
        const Json& t = j["turtle"];
        r.Read(t, "size", turtleSize);
        r.Read(t, "color", turtleColor);
        r.Read(t, "barColor", turtleBarColor);
        r.Read(t, "barWidth", turtleBarWidth);
    }
    if (j.contains("ball") && j["ball"].is_object()) {
        const Json& b = j["ball"];
        r.Read(b, "radius", ballRadius);
        r.Read(b, "color", ballColor);
        r.Read(b, "settings", ballSettings);
    }
    if (j.contains("fireBall") && j["fireBall"].is_object()) {
        const Json& b = j["fireBall"];
        r.Read(b, "radius", fireBallRadius);
        r.Read(b, "color", fireBallColor);
        r.Read(b, "settings", fireBallSettings);
    }
    if (j.contains("cannons")) {
        const Json& list = j["cannons"];
        if (!list.is_array()) {
            r.Error("cannons", "must be a list of {\"name\", \"color\", \"barrelColor\"}");
        } else {
            // Collected apart from cannons, so a list without a single named entry leaves the
            // present cannons in place. Entries without a name are dropped. The order matters,
            // because CannonByName falls back to the first one.
            std::vector<CannonLook> read;
            for (const Json& c : list) {
                CannonLook look;
                r.Read(c, "name", look.name);
                r.Read(c, "color", look.color);
                r.Read(c, "barrelColor", look.barrelColor);
                r.Read(c, "accentColor", look.accentColor);
                r.Read(c, "barrel", look.barrel);
                r.Read(c, "base", look.base);
                r.Read(c, "finish", look.finish);
                if (!look.name.empty()) read.push_back(look);
            }
            if (!read.empty()) cannons = read;
        }
        r.Read(j, "cannonLabelSize", cannonLabelSize);
    }
    if (j.contains("pickups") && j["pickups"].is_object()) {
        const Json& p = j["pickups"];
        r.Read(p, "size", pickupSize);
        r.Read(p, "ammoColor", ammoColor);
        r.Read(p, "coinColor", coinColor);
    }
    r.Read(j, "wallColor", wallColor);
    r.Read(j, "bonusWallColor", bonusWallColor);
    r.Read(j, "hintColor", hintColor);
    r.Read(j, "hintSize", hintSize);
    r.Read(j, "deathLineColor", deathLineColor);
    r.Read(j, "trajectoryColor", trajectoryColor);
    r.Read(j, "trajectoryDotSize", trajectoryDotSize);
    r.Read(j, "announcerSize", announcerSize);
}

// The first match wins when names repeat. An unknown name gives the first cannon, and an empty
// list gives a default look, which is static so that the reference outlives the call. Do not keep
// a reference into cannons across a Deserialize, which can replace the list.
const CannonLook& GameplayLooks::CannonByName(const std::string& name) const {
    for (const CannonLook& look : cannons)
        if (look.name == name) return look;
    static const CannonLook fallback;
    return cannons.empty() ? fallback : cannons.front();
}
