/*
 * Reads a settings file, parses it and passes the object to the asset's own Deserialize. The asset
 * is touched only once the text has proved to be a JSON object, so a failed load leaves it
 * unchanged.
 */
#include "core/AssetSingleton.h"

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
    asset.Deserialize(json, reader);
    return true;
}
