/*
 * Reads settings files into assets and keeps, by name, the function that reloads each one; an
 * asset type registers itself on first use, so a name not yet used yields NotLoaded.
 */
#include "core/AssetSingleton.h"

#include <map>

namespace {
// Built on first call, so registration works even during static initialisation.
std::map<std::string, SettingsReload (*)()>& Reloaders() {
    static std::map<std::string, SettingsReload (*)()> reloaders;
    return reloaders;
}
}  // namespace

void RegisterSettingsReloader(const std::string& name, SettingsReload (*reload)()) { Reloaders()[name] = reload; }

SettingsReload ReloadSettingsAsset(const std::string& name) {
    auto it = Reloaders().find(name);
    return it == Reloaders().end() ? SettingsReload::NotLoaded : it->second();
}

bool LoadSettingsAsset(const std::string& name, SettingsAsset& asset) {
    std::string relative = "settings/" + name + ".json";
    std::string text;
    if (!Content::ReadText(relative, text)) return false;
    Json json;
    std::string error;
    std::string file = Content::PathOf(relative);
    if (!ParseJson(text, json, &error)) {
        Log::Error(file + ": " + error);
        return false;
    }
    if (!json.is_object()) {
        Log::Error(file + ": the settings must be a JSON object");
        return false;
    }
    JsonReader reader(file);
    // Faults in single fields go to the reader; the load still counts as successful.
    asset.Deserialize(json, reader);
    return true;
}
