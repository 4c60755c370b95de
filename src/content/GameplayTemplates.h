#pragma once
// Template builders for the objects of a level: the balls, the cannons (one per skin), the
// blocks of every size, the turtle, the pickups, the trajectory dot, the floating label, the
// effects and the block spawner. Looks and sizes come from content/settings/GameplayLooks.json.
#include <string>

#include "core/Enums.h"
#include "gameplay/CubeSpawnManager.h"  // kCubeSpawnManagerTemplate

// Registers (or re-registers) every template below; safe to call more than once.
void RegisterGameplayTemplates();

// Template names.
std::string BlockTemplateName(CubeType type);  // "Block/Small" ...
inline constexpr const char* kTurtleTemplate = "Turtle";
inline constexpr const char* kAmmoTemplate = "Ammo";
inline constexpr const char* kCoinTemplate = "Coin";
inline constexpr const char* kDefaultCannonTemplate = "Cannon";

// Physics layers of the level's objects (content/settings/Physics.json names them).
namespace GameplayLayers {
int Ball();
int Block();
int Turtle();
int Wall();
int Pickup();
int Zone();
int Arena();
// The level's floor: only fragments ("Fx") meet it.
int Floor();
// What the trajectory preview and the bot's aim can hit: walls, blocks and turtles.
uint32_t TrajectoryMask();
}  // namespace GameplayLayers
