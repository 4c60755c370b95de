#pragma once
// The difficulty curve of a level check as a picture: the bot's win rate and the balls it fired
// to win, per level in play order, chunks shaded in their family's colour, bonus levels marked.
// Drawn with the engine's 2D commands by the GL renderer (offscreen) and saved as a PNG.
#include <string>

#include "platform/render/Draw2D.h"

struct LevelCheckReport;

// The chart's draw commands for a picture of `width` x `height` pixels.
void BuildCurvePlot(const LevelCheckReport& report, int width, int height, DrawList2D& out);

// Renders the chart offscreen and writes it to `path`; false (logged) when it cannot.
bool WriteCurvePlot(const LevelCheckReport& report, const std::string& path);
