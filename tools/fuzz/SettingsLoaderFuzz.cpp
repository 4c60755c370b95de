// libFuzzer target for the settings loaders (content/settings/*.json): the input's first byte
// picks the asset, the rest is its file. Any file is loaded or refused without a crash or a
// sanitizer report, and the numbers play depends on come out usable whatever the file says:
// finite times and speeds, a ball that moves.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "analytics/AnalyticsSettings.h"
#include "content/GameplayLooks.h"
#include "core/GameSettings.h"
#include "gameplay/CannonBallSettings.h"
#include "platform/assets/Json.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "progress/LevelChunkSettings.h"
#include "progress/MiniMap.h"
#include "shop/ShopManager.h"

namespace {
// Times must be finite and not negative, zero being allowed; the other numbers may have either
// sign and need only be finite. A field added to GameSettings is checked only once it is listed
// here.
void CheckGameSettings(const GameSettings& g) {
    const float times[] = {g.timeBetweenShot,       g.scrollTime, g.scaleDuration, g.moveDelay,
                           g.moveDuration,          g.fadeDelay,  g.fadeDuration,  g.meshDisappearenceDuration,
                           g.meshDisappearenceDelay};
    for (float t : times) fuzz::Check(fuzz::Finite(t) && t >= 0, "a GameSettings time is not a finite span");
    const float others[] = {g.minAngle, g.maxAngle, g.hitScaleDiff, g.explodeForce, g.moveOffset};
    for (float v : others) fuzz::Check(fuzz::Finite(v), "a GameSettings number is not finite");
}

void CheckBall(const CannonBallSettings& b) {
    // Both halves are needed: infinity would pass the comparison with 0 alone.
    fuzz::Check(fuzz::Finite(b.velocity) && b.velocity > 0, "a ball velocity that does not move the ball");
}

// Writes the input under the name the loader then reads, so both use the same `name`. Only two
// types have checks on their values; for the others, getting through the load is the test.
template <class T>
void Load(const char* name, std::string_view file) {
    fuzz::WriteContentFile(std::string("settings/") + name + ".json", file);
    T asset;
    // The outcome of the load is not looked at: the checks below run even after a refused file,
    // since the asset must be usable then too.
    LoadSettingsAsset(name, asset);
    if constexpr (std::is_same_v<T, GameSettings>) CheckGameSettings(asset);
    if constexpr (std::is_same_v<T, CannonBallSettings>) CheckBall(asset);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    Content::SetRoot(fuzz::ScratchContent());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no byte to pick an asset with, and size - 1 would wrap round to a huge
    // length.
    if (size < 1) return 0;
    std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    MemoryLogSink log;  // keeps the lines out of the console
    // The remainder maps any byte to a case from 0 to 8; 10 gives 1, the ball settings. A new case
    // needs a larger divisor.
    switch (data[0] % 9) {
        case 0:
            Load<GameSettings>("GameSettings", file);
            break;
        case 1:
            Load<CannonBallSettings>("CannonBallSettings", file);
            break;
        case 2:
            Load<MiniMapSettings>("MiniMapSettings", file);
            break;
        case 3:
            Load<GameplayLooks>("GameplayLooks", file);
            break;
        case 4:
            Load<ShopManager>("ShopManager", file);
            break;
        case 5:
            Load<AnalyticsSettings>("AnalyticsSettings", file);
            break;
        case 6:
            fuzz::WriteContentFile("settings/Physics.json", file);
            Physics::LoadSettings();
            // These settings are global, so they are put back to keep one input from affecting the
            // next; a failure then depends on its own input alone. The render settings below are
            // reset for the same reason.
            Physics::ResetSettings();
            break;
        case 7:
            fuzz::WriteContentFile("settings/Render.json", file);
            RenderSettings::Load();
            RenderSettings::Current() = RenderSettings();
            break;
        case 8: {
            Json json;
            if (!ParseJson(file, json)) break;
            JsonReader reader("fuzz.json");
            LevelChunkSettings chunk;
            // The order of the chunk's levels is promised only for a chunk that was accepted.
            if (chunk.Deserialize(json, reader))
                fuzz::Check(chunk.MinChunkLevel() <= chunk.MaxChunkLevel(), "a chunk that ends before it starts");
            break;
        }
    }
    return 0;
}
