#pragma once
// A level as authored in content/levels/*.json (the format is documented in docs/levels.md).
// Parsing reports every fault with the file and the field and refuses the level.
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "platform/math/Math.h"

// A box by its centre and full size, turned `angle` degrees about the vertical axis.
struct LevelBox {
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    float angle = 0;
};

struct LevelBlock {
    CubeType type = CubeType::Small;
    int health = 1;
    Vector3 position{0, 0, 0};
    float angle = 0;
};

struct LevelTurtle {
    int health = 1;
    Vector3 position{0, 0, 0};
    float angle = 0;
};

struct LevelPickup {
    Vector3 position{0, 0, 0};
};

struct LevelData {
    std::string name;
    bool isNonStop = false;
    float speed = 1;
    bool overrideCameraFOV = false;
    float cameraFOV = 55;
    Vector3 cannonSpawn{0, 0, 0};
    std::vector<LevelBox> walls;
    std::vector<LevelBlock> blocks;
    std::vector<LevelTurtle> turtles;
    std::vector<LevelPickup> ammo;
    std::vector<LevelPickup> coins;
    LevelBox deathLine;
    LevelBox preDeathZone;
    LevelBox arena;
    bool bonusStyle = false;  // "style": "bonus": the gold look of a bonus level
    std::string hint;         // optional line of text on the floor in front of the cannon
};

// Parses one level; `source` names the file in the error lines. False (with every fault
// logged as an error) when the level cannot be played.
bool ParseLevelData(const std::string& source, std::string_view text, LevelData& out);
// The contents (blocks, turtles, pickups) whose way toward the death line crosses a fixed wall,
// one line per fault, e.g. "blocks[5] (Large at [0, 0, 6]) would move through walls[3]". Walls
// stay while the contents step toward -z, so such a level shows blocks creeping through walls;
// the loader warns about each (the level is still played).
std::vector<std::string> FindPathsThroughWalls(const LevelData& level);
// Reads and parses a level file anywhere on disk (--level FILE).
bool LoadLevelFile(const std::string& path, LevelData& out);
// Reads and parses content/levels/<file>.
bool LoadContentLevel(const std::string& file, LevelData& out);
// The level files in content/levels/, sorted by name.
std::vector<std::string> ContentLevelFiles();

// "Small", "Medium", "Large", "Extra"; false for anything else.
bool CubeTypeFromName(const std::string& name, CubeType& out);
