#pragma once
// The numbers of one ball kind (speed, health, damage), a settings asset that the ball template
// names. Loaded once per name from content/settings/<name>.json; fields absent from the file
// keep the code defaults.
#include <memory>
#include <string>

#include "core/AssetSingleton.h"

class CannonBallSettings : public SettingsAsset {
public:
    void Deserialize(const Json& json, JsonReader& reader) override;

    float Velocity() const { return velocity; }
    int Health() const { return health; }
    int Damage() const { return damage; }

    // Ranges: values outside them are refused with an error naming the file and field.
    float velocity = 20;  // world units per second, 1..500
    int health = 10;      // contacts before the ball returns, 1..1000000
    int damage = 1;       // health taken per hit, 1..1000000

    // The asset of that name; a missing file gives the defaults with one warning per name.
    static std::shared_ptr<CannonBallSettings> Load(const std::string& name);
};
