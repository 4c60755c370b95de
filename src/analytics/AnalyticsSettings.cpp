/*
 * Loads the analytics switch and key from JSON, and checks the key whenever it is asked for, so a
 * malformed one counts as none.
 */
#include "analytics/AnalyticsSettings.h"

#include <cstdlib>

void AnalyticsSettings::Deserialize(const Json& json, JsonReader& reader) {
    reader.Read(json, "servicesEnabled", servicesEnabled);
    reader.Read(json, "tenjinApiKey", tenjinApiKey);
}

std::string AnalyticsSettings::TenjinApiKey() const {
    const char* env = std::getenv(ApiKeyVariable);
    // A variable set to empty text counts as unset, and the settings key applies.
    std::string key = env && *env ? std::string(env) : tenjinApiKey;
    if (key.empty()) return key;
    bool wellFormed = key.size() == 32;
    for (char c : key) wellFormed = wellFormed && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    if (!wellFormed) {
        Log::Warning("The Tenjin API key is not 32 capital letters and digits; attribution is off");
        return {};
    }
    return key;
}
