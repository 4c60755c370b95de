/*
 * Fits the canvas to the page and drives the program through browser callbacks. The callbacks are
 * plain functions, so they share state with the WebPage calls through the variables below. A
 * resize only raises a flag; the caller polls it with ViewportChanged and then calls FitCanvas,
 * which lowers it.
 */
#ifdef __EMSCRIPTEN__
#include "platform/app/WebPage.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
bool viewportChanged = false;
double pixelRatioCap = WebPage::kMaxPixelRatio;
std::function<void(bool)> visibilityHandler;
std::function<bool()> frameBody;

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    viewportChanged = true;
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (visibilityHandler) visibilityHandler(event->hidden != 0);
    return EM_FALSE;
}

// Cancelling stops later calls, so the body must do its closing work before it returns false.
void Frame(void*) {
    if (!frameBody()) emscripten_cancel_main_loop();
}
}  // namespace

// The insets in CSS pixels, read from a probe element whose padding is env(safe-area-inset-*).
EM_JS(void, rc_page_safe_insets, (double* out), {
    var probe = document.getElementById('safe-area-probe');
    var v = [ 0, 0, 0, 0 ];
    if (probe) {
        var s = getComputedStyle(probe);
        // Computed paddings read like "47px": parseFloat drops the unit, and || 0 turns an
        // unparsable value into 0.
        v = [ s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft ].map(
            function(x) { return parseFloat(x) || 0; });
    }
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = v[i];
});

EM_JS(void, rc_page_first_frame, (), {
    if (Module.ricochetFirstFrame) Module.ricochetFirstFrame();
});

void WebPage::FitCanvas(int& width, int& height, Rect& safeArea) {
    viewportChanged = false;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // Either side under 1 replaces both, so the buffer never gets an empty size.
    if (cssW < 1 || cssH < 1) cssW = 360, cssH = 640;
    // With a cap of 2, a device ratio of 3 makes a 360x640 canvas 720x1280; a ratio of 0.8 counts
    // as 1.
    const double ratio = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), pixelRatioCap);
    width = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    height = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    emscripten_set_canvas_element_size("#canvas", width, height);
    double insets[4];  // top, right, bottom, left
    rc_page_safe_insets(insets);
    const float top = float(insets[0] * ratio), right = float(insets[1] * ratio);
    const float bottom = float(insets[2] * ratio), left = float(insets[3] * ratio);
    // At 720x1280, insets of 94 above and 68 below give Rect(0, 68, 720, 1118).
    safeArea = Rect(left, bottom, std::max(1.0f, width - left - right), std::max(1.0f, height - top - bottom));
}

void WebPage::LimitPixelRatio(double max) { pixelRatioCap = std::min(std::max(max, 1.0), kMaxPixelRatio); }

// The first call registers the callback. Asking does not clear the flag.
bool WebPage::ViewportChanged() {
    static bool watching = false;
    if (!watching) {
        watching = true;
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, &OnResize);
    }
    return viewportChanged;
}

void WebPage::WatchVisibility(std::function<void(bool hidden)> onHidden) {
    visibilityHandler = std::move(onHidden);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
}

// The body is stored first because Frame calls it unchecked. Whatever it captures must outlive
// this call.
void WebPage::RunFrames(std::function<bool()> frame) {
    frameBody = std::move(frame);
    // 0 fps: paced by requestAnimationFrame; no simulated infinite loop, so main returns and
    // the page keeps running.
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, EM_FALSE);
}

void WebPage::FirstFrameShown() { rc_page_first_frame(); }

double WebPage::MillisecondsSinceLoad() { return emscripten_get_now(); }

// Counts the whole heap, including its unused part.
long WebPage::HeapKilobytes() { return static_cast<long>(emscripten_get_heap_size() / 1024); }
#endif
