/*
 * Reads one chunk from JSON; only a bad chunkLevels range rejects it, and levelChunkType may
 * already be changed by then, so a rejected object is not untouched.
 */
#include "progress/LevelChunkSettings.h"

bool LevelChunkSettings::Deserialize(const Json& j, JsonReader& r) {
    r.ReadEnum(j, "levelChunkType", levelChunkType, {"None", "Blue", "Green", "Red"});
    std::vector<int> range;
    if (!r.Read(j, "chunkLevels", range) || range.size() != 2 || range[0] > range[1]) {
        r.Error("chunkLevels", "must be [first, last] level numbers");
        return false;
    }
    chunkLevels = MinMaxInt(range[0], range[1]);
    r.Read(j, "bonusLevels", bonusLevels);
    r.Read(j, "chunkImage", chunkImageName);
    return true;
}
