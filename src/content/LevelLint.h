#pragma once
// Static checks of one level's layout: what the loader accepts but a designer would not want.
// Every finding names the level file and the field, for example
// "levels/07.json: blocks[2]: its path toward the death line crosses walls[3]".
#include <string>
#include <vector>

#include "content/LevelData.h"

enum class LintSeverity { Warning, Error };

struct LintFinding {
    LintSeverity severity = LintSeverity::Error;
    std::string field;  // "blocks[2]", "coins[0].position"
    std::string text;   // what is wrong
};

// Edge lengths of the objects, world units (GameplayLooks.json).
struct LevelObjectSizes {
    float block[5] = {0, 0.8f, 1.1f, 1.5f, 2.0f};  // by CubeType
    float turtle = 0.9f;
    float pickup = 0.6f;
};

// Overlapping blocks and turtles, blocks, turtles and pickups inside a wall or whose path
// toward the death line crosses one, objects outside the arena.
std::vector<LintFinding> LintLevel(const LevelData& level, const LevelObjectSizes& sizes);

// How the game camera framed the level on one screen (the level_created trace event): the
// arena's floor as drawn and the bottom of the top bar, pixels from the bottom-left.
struct LevelFraming {
    bool known = false;
    int screenWidth = 0, screenHeight = 0;
    float arena[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
    float hudBottom = 0;            // 0: no top bar
};
// The arena drawn partly outside the screen or under the top bar.
std::vector<LintFinding> LintFraming(const LevelFraming& framing);

// "file: field: text".
std::string FormatFinding(const std::string& file, const LintFinding& finding);
