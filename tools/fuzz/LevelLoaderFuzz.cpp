// libFuzzer target for the level loader (content/levels/*.json, --level FILE; docs/levels.md).
// Any input is accepted or refused without a crash or a sanitizer report. A refused level
// names at least one fault in the log; an accepted one is playable as far as numbers go: every
// coordinate, size and angle finite, sizes positive, the speed and field of view in range.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "content/LevelData.h"

namespace {
bool FinitePoint(const Vector3& p) { return fuzz::Finite(p.x) && fuzz::Finite(p.y) && fuzz::Finite(p.z); }

void CheckBox(const LevelBox& b) {
    fuzz::Check(FinitePoint(b.center) && FinitePoint(b.size) && fuzz::Finite(b.angle), "a box number is not finite");
    fuzz::Check(b.size.x > 0 && b.size.y > 0 && b.size.z > 0, "a box size is not positive");
}

void CheckLevel(const LevelData& level) {
    fuzz::Check(!level.name.empty(), "an accepted level has no name");
    fuzz::Check(fuzz::Finite(level.speed) && level.speed >= 0 && level.speed <= 100, "speed out of range");
    fuzz::Check(fuzz::Finite(level.cameraFOV) && level.cameraFOV > 1 && level.cameraFOV < 179,
                "field of view out of range");
    fuzz::Check(FinitePoint(level.cannonSpawn), "cannon spawn not finite");
    for (const auto& w : level.walls) CheckBox(w);
    CheckBox(level.deathLine);
    CheckBox(level.preDeathZone);
    CheckBox(level.arena);
    for (const auto& b : level.blocks) {
        fuzz::Check(FinitePoint(b.position) && fuzz::Finite(b.angle), "a block number is not finite");
        fuzz::Check(b.health >= 1, "a block health below 1");
    }
    for (const auto& t : level.turtles) {
        fuzz::Check(FinitePoint(t.position) && fuzz::Finite(t.angle), "a turtle number is not finite");
        fuzz::Check(t.health >= 1, "a turtle health below 1");
    }
    for (const auto& p : level.ammo) fuzz::Check(FinitePoint(p.position), "an ammo pickup is not finite");
    for (const auto& p : level.coins) fuzz::Check(FinitePoint(p.position), "a coin pickup is not finite");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MemoryLogSink log;
    LevelData level;
    bool accepted = ParseLevelData("fuzz.json", text, level);
    if (accepted) {
        fuzz::Check(log.Count(LogLevel::Error) == 0, "an accepted level logged an error");
        CheckLevel(level);
    } else {
        fuzz::Check(log.Count(LogLevel::Error) > 0, "a refused level logged no error");
    }
    return 0;
}
