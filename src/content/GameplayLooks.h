#pragma once
// How the level's objects look and how large they are: content/settings/GameplayLooks.json.
// Absent fields keep the defaults below.
#include <string>
#include <vector>

#include "core/AssetSingleton.h"
#include "core/Enums.h"
#include "platform/math/Math.h"

struct BlockLook {
    float size = 1;  // edge length, world units
    int health = 1;  // health of a block of this size born from a split
    Color color{1, 1, 1, 1};
};

// A cannon skin's look, shared by the level's cannon, the shop preview and the shop icon.
struct CannonLook {
    std::string name = "Cannon";        // the template name a shop skin refers to
    Color color{0.4f, 0.45f, 0.5f, 1};  // body: dome and platform
    Color barrelColor{0.25f, 0.28f, 0.32f, 1};
    Color accentColor{0, 0, 0, 0};   // trims (rim, muzzle band, hubs); alpha 0: a shade of the body
    std::string barrel = "classic";  // classic, long, short, twin, flared, square
    std::string base = "disc";       // disc, wheels, tracks, tripod, pedestal
    std::string finish = "gloss";    // matte, gloss, metal, glow
    // The accent, or the body's darker shade when none is authored.
    Color Accent() const {
        return accentColor.a > 0 ? accentColor : Color(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1);
    }
    // Dark skins get a lighter backdrop where they are shown on dark panels.
    bool IsDark() const { return color.r * 0.3f + color.g * 0.59f + color.b * 0.11f < 0.28f; }
};

class GameplayLooks : public AssetSingleton<GameplayLooks> {
public:
    static constexpr bool kReloadInPlace = true;  // plain values: a saved file applies at once
    void Deserialize(const Json& json, JsonReader& reader) override;

    const BlockLook& Block(CubeType type) const;
    // The look of that cannon template; the first look when none has the name.
    const CannonLook& CannonByName(const std::string& name) const;

    BlockLook small{0.8f, 2, Color(0.31f, 0.76f, 0.97f, 1)};
    BlockLook medium{1.1f, 3, Color(0.51f, 0.78f, 0.52f, 1)};
    BlockLook large{1.5f, 4, Color(1.0f, 0.72f, 0.30f, 1)};
    BlockLook extra{2.0f, 5, Color(0.90f, 0.45f, 0.45f, 1)};
    float blockLabelSize = 0.5f;
    Color labelColor{1, 1, 1, 1};
    Color labelOutlineColor{0.06f, 0.08f, 0.16f, 1};
    float labelOutlineWidth = 0.07f;  // times the label's size

    float turtleSize = 0.9f;
    Color turtleColor{0.40f, 0.73f, 0.42f, 1};
    Color turtleBarColor{1.0f, 0.32f, 0.32f, 1};
    float turtleBarWidth = 1.0f;

    float ballRadius = 0.2f;
    Color ballColor{0.93f, 0.93f, 0.93f, 1};
    std::string ballSettings = "CannonBallSettings";
    float fireBallRadius = 0.24f;
    Color fireBallColor{1.0f, 0.45f, 0.1f, 1};
    std::string fireBallSettings = "FireBallSettings";

    std::vector<CannonLook> cannons{CannonLook()};
    float cannonLabelSize = 0.45f;

    float pickupSize = 0.6f;
    Color ammoColor{1.0f, 0.84f, 0.31f, 1};
    Color coinColor{1.0f, 0.79f, 0.16f, 1};

    Color wallColor{0.22f, 0.28f, 0.31f, 1};
    Color bonusWallColor{0.85f, 0.65f, 0.13f, 1};  // the walls of a bonus level
    Color hintColor{1, 1, 1, 0.8f};
    float hintSize = 0.45f;
    Color deathLineColor{0.9f, 0.2f, 0.2f, 0.5f};
    Color trajectoryColor{1, 1, 1, 1};
    float trajectoryDotSize = 0.18f;
    float announcerSize = 0.6f;
};
