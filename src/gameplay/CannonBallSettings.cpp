/*
 * Reads the numbers of a ball kind within their allowed ranges and keeps one shared object per
 * name, so balls that ask for the same name hold the same settings. A state reset empties the map,
 * but objects still held elsewhere stay alive.
 */
#include "gameplay/CannonBallSettings.h"

#include <map>

#include "platform/core/StaticState.h"

namespace {
std::map<std::string, std::shared_ptr<CannonBallSettings>>& Loaded() {
    static std::map<std::string, std::shared_ptr<CannonBallSettings>>* loaded = [] {
        static std::map<std::string, std::shared_ptr<CannonBallSettings>> m;
        StaticState::OnReset([] { m.clear(); });
        return &m;
    }();
    return *loaded;
}
}  // namespace

void CannonBallSettings::Deserialize(const Json& json, JsonReader& reader) {
    reader.Read(json, "velocity", velocity, 1, 500);
    reader.Read(json, "health", health, 1, 1000000);
    reader.Read(json, "damage", damage, 1, 1000000);
}

std::shared_ptr<CannonBallSettings> CannonBallSettings::Load(const std::string& name) {
    auto& loaded = Loaded();
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    auto settings = std::make_shared<CannonBallSettings>();
    if (name.empty() || !LoadSettingsAsset(name, *settings))
        Log::Warning("No instance of " + (name.empty() ? std::string("CannonBallSettings") : name) +
                     " found, using default values");
    // Settings that failed to load are stored too, which keeps later calls from trying and warning
    // again.
    loaded[name] = settings;
    return settings;
}
