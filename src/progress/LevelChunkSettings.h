#pragma once
// One chunk of the level sequence: a run of consecutive levels (numbers counted from 1) with a
// colour family, bonus levels and an icon on the chunk map.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/assets/Json.h"
#include "util/MinMax.h"

struct Sprite;

class LevelChunkSettings {
public:
    LevelChunkType levelChunkType = LevelChunkType::None;
    MinMaxInt chunkLevels;
    std::vector<int> bonusLevels;
    std::shared_ptr<Sprite> chunkImage;
    std::string chunkImageName;  // the icon's name in the UI kit, resolved by the screens

    LevelChunkType GetLevelChunkType() const { return levelChunkType; }
    int MinChunkLevel() const { return chunkLevels.min; }
    int MaxChunkLevel() const { return chunkLevels.max; }
    const std::shared_ptr<Sprite>& ChunkImage() const { return chunkImage; }
    const std::vector<int>& BonusLevels() const { return bonusLevels; }
    bool Contains(int levelNumber) const { return levelNumber >= MinChunkLevel() && levelNumber <= MaxChunkLevel(); }
    bool IsBonus(int levelNumber) const {
        return std::find(bonusLevels.begin(), bonusLevels.end(), levelNumber) != bonusLevels.end();
    }

    // Reads {"levelChunkType": "Blue", "chunkLevels": [min, max], "bonusLevels": [...],
    // "chunkImage": "<icon name>"}; false (with the fault logged) when the range is missing.
    bool Deserialize(const Json& json, JsonReader& reader);
};
