#pragma once
// Renders a scene offscreen with the GL backend and hands back its pixels (RGBA, rows from the
// top). Kept apart from the UI headers: the renderer's CPU picture type shares a name with the
// UI's Image.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Engine;

struct OffscreenPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Creates the context, backend and render module on `engine`, calls `build`, runs `seconds`,
// reads the picture and (with a path) writes it as PNG. `error` says why it could not (no
// GL ES context on this machine).
bool RenderOffscreen(Engine& engine, int width, int height, const std::function<void()>& build, double seconds,
                     const std::string& pngPath, OffscreenPixels& out, std::string& error);
