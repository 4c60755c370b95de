#pragma once
// Level templates: a level file (content/levels/*.json, docs/levels.md) becomes the template
// "Level/<name>": a Level with its walls, death line, warning zone and arena, the cannon spawn
// point, and the blocks, turtles and pickups under the root that moves toward the death line.
#include <string>
#include <vector>

#include "content/LevelData.h"

// Registers the template of one level and returns its name ("Level/<name>").
std::string RegisterLevelTemplate(const LevelData& level);
// Parses every file in content/levels/, registers the playable ones (a malformed file is
// reported and skipped) and returns their template names in file order.
std::vector<std::string> RegisterContentLevels();
