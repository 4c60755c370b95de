#pragma once
// The economy's tuning (content/settings/EconomySettings.json); docs/economy.md shows the
// arithmetic behind the values.
//   bonusLevelGems            gems a won bonus level pays, with its coins
//   gemSkipCost               gems a skip of a lost level costs (the level then counts as cleared)
//   rewardedVideo             "local" (the sponsored card) or "none" (no placements)
//   sponsoredCardSeconds      the sponsored card's countdown
#include <string>

#include "core/AssetSingleton.h"

class EconomySettings : public AssetSingleton<EconomySettings> {
public:
    void Deserialize(const Json& json, JsonReader& reader) override;

    int bonusLevelGems = 15;
    int gemSkipCost = 10;
    std::string rewardedVideo = "local";
    float sponsoredCardSeconds = 5;
};
