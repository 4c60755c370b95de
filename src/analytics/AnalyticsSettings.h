#pragma once
// Analytics settings (content/settings/AnalyticsSettings.json):
//   servicesEnabled  false makes every analytics service do nothing
//   tenjinApiKey     the attribution service's key (32 capital letters and digits); the
//                    environment variable RICOCHET_TENJIN_API_KEY takes its place when set.
//                    Empty: no attribution client. The key is never logged or stored.
#include <string>

#include "core/AssetSingleton.h"

class AnalyticsSettings : public AssetSingleton<AnalyticsSettings> {
public:
    static constexpr bool kReloadInPlace = true;  // plain values: a saved file applies at once
    static constexpr const char* ApiKeyVariable = "RICOCHET_TENJIN_API_KEY";

    void Deserialize(const Json& json, JsonReader& reader) override;
    bool ServicesEnabled() const { return servicesEnabled; }
    // The attribution key from the environment or the settings; empty (with one warning that
    // does not show the key) when it is not 32 capital letters and digits.
    std::string TenjinApiKey() const;

    bool servicesEnabled = true;
    std::string tenjinApiKey;
};
