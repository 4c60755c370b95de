/*
 * Reads the economy's tuning, then clamps the numbers: -3 bonus gems become 0, and a gemSkipCost
 * of 0 becomes 1.
 */
#include "shop/EconomySettings.h"

void EconomySettings::Deserialize(const Json& json, JsonReader& reader) {
    reader.Read(json, "bonusLevelGems", bonusLevelGems);
    reader.Read(json, "gemSkipCost", gemSkipCost);
    reader.Read(json, "rewardedVideo", rewardedVideo);
    reader.Read(json, "sponsoredCardSeconds", sponsoredCardSeconds);
    if (bonusLevelGems < 0) bonusLevelGems = 0;
    if (gemSkipCost < 1) gemSkipCost = 1;
    if (sponsoredCardSeconds < 0) sponsoredCardSeconds = 0;
}
