#pragma once
// The finished look of a level, layered over the gameplay templates by a template decorator:
// rounded blocks with bold health numbers, the arena floor, walls, the death line and its warning
// zone, the cannon of each skin, glowing balls with trails, spinning pickups, and turtles with a
// patterned shell, head, eyes and walking legs. Everything is generated here: no art files.
// Call once at start-up (again is harmless). The floor's height and the light come from
// RenderSettings (content/settings/Render.json, loaded by the render module).
void RegisterVisuals();
