#pragma once
// The page around the browser build: the canvas's size in pixels (its CSS size times the device
// pixel ratio, capped), the notch's safe area from CSS env(safe-area-inset-*), the hidden-page
// notification and the browser-paced frame loop. Only the browser build calls these.
#include <functional>

#include "platform/math/Math.h"

namespace WebPage {
// Above this ratio a phone GPU pays for pixels nobody tells apart.
constexpr double kMaxPixelRatio = 2.0;
// A software WebGL (SwiftShader) rasterises every pixel on the CPU: a 2x canvas would make each
// frame four times as long, so it draws one pixel per CSS pixel.
constexpr double kSoftwarePixelRatio = 1.0;

// Lowers the pixel ratio cap of the next FitCanvas (never above kMaxPixelRatio).
void LimitPixelRatio(double max);

// Sets the canvas's drawing buffer to its CSS size times the capped pixel ratio; returns the
// size in pixels and the safe area (pixels from the bottom-left).
void FitCanvas(int& width, int& height, Rect& safeArea);
// Whether the viewport changed since the last FitCanvas (resize, rotation, zoom).
bool ViewportChanged();
// Calls `onHidden(true)` when the page is hidden and `onHidden(false)` when shown again.
void WatchVisibility(std::function<void(bool hidden)> onHidden);
// Runs `frame` once per animation frame until it returns false; returns at once.
void RunFrames(std::function<bool()> frame);
// Tells the page that the first frame is drawn (its loading bar goes).
void FirstFrameShown();
// Milliseconds since the page started loading (performance.now()).
double MillisecondsSinceLoad();
// The wasm memory in kilobytes.
long HeapKilobytes();
}  // namespace WebPage
